#pragma once

#include "OrderingAppState.h"

class AppState;

// The application state seen through what the ordering flow needs of it.
class OrderingAppStateAdapter : public OrderingAppState {
public:
    explicit OrderingAppStateAdapter(AppState &state)
        : m_state(state) {}

    [[nodiscard]] const Setting &setting() const override;
    [[nodiscard]] const StoreDetail *storeDetail() const override;
    [[nodiscard]] int orderNumber() const override;
    void addOrderNumber() override;
    void assignTable(const std::optional<StoreTable> &table) override;
    [[nodiscard]] bool shouldUseSocketMode() const override;
    [[nodiscard]] bool autoPrintReceipt() const override;
    // No row while the payment-method options have not been built from a store profile.
    [[nodiscard]] std::optional<AssemblyPaySurcharge> assemblyPaySurcharge() const override;
    [[nodiscard]] std::optional<AnzPosSurcharge> anzPosSurcharge() const override;

private:
    AppState &m_state;
};
