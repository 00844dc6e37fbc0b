#pragma once

#include "models/OrderEnums.h"
#include "models/SettingEnums.h"

class AppState;
struct PaymentMethodOption;

// What the kiosk offers: the payment methods (with their card surcharges), the order types and
// the scanning options, worked out from the store's switches and what staff turned off.
class OrderingOptions {
public:
    explicit OrderingOptions(AppState &app)
        : m_app(app) {}

    // See the AppState operations of the same names.
    void updateEftposConfig();
    void initPaymentMethodOptions();
    void updatePaymentMethodStoreAvailable(PaymentMethod method, bool flag);
    void updatePaymentMethodAppAvailable(PaymentMethod method, bool flag);
    [[nodiscard]] PaymentMethodOption getPaymentMethodOption(PaymentMethod method) const;
    [[nodiscard]] bool checkPaymentMethod() const;
    void initOrderOptions();
    void initScanningOptions();
    void updateOrderTypeAvailable(OrderTypeOption type, bool flag);
    void updateScanningTypeAvailable(ScanningTypeOption type, bool flag);
    [[nodiscard]] OrderTypeOption availableOrderType() const;
    [[nodiscard]] bool checkIsBothOrderType() const;
    [[nodiscard]] bool checkIsScanningDineInType() const;
    [[nodiscard]] bool checkIsScanningTakeAwayType() const;

private:
    AppState &m_app;
};
