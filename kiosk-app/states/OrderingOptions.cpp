/*
 * Builds three lists held by the AppState (payment methods, order types, scanning types) and
 * answers questions about them. The init functions make the rows from the store's config and the
 * staff's disabled lists; the update functions only set flags in rows that exist, so building
 * comes first. Updates that carry a staff choice also edit the matching disabled list in the
 * settings, emit changed and persist, which lets the next init reproduce the choice. Order and
 * scanning types are linked: a scanning type cannot be switched on while its order type is off.
 */
#include "OrderingOptions.h"

#include "AppState.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Compared exactly, case included; other text in an accept field counts as not accepted.
const QString kAvailable = QStringLiteral("AVAILABLE");
} // namespace

// Drops the selected terminal type when the store's config no longer accepts it. The payment hooks
// are optional, so each is tested before it is called.
void OrderingOptions::updateEftposConfig() {
    if (!m_app.m_storeDetail || !m_app.m_payments.spiType)
        return;
    const std::optional<QString> type = m_app.m_payments.spiType();
    if (!type)
        return;
    const StoreConfig &c = m_app.m_storeDetail->storeConfig;
    // Starting from true means a type that matches none of the names below is kept.
    bool keep = true;
    if (*type == QLatin1String("WINDCAVE"))
        keep = c.acceptWindcave == kAvailable;
    else if (*type == QLatin1String("MX51"))
        keep = c.acceptAssemblyPayment == kAvailable;
    else if (*type == QLatin1String("THUMBZUP"))
        keep = c.enableSorrelpay;
    else if (*type == QLatin1String("LINKLY"))
        keep = c.enableLinkly;
    else if (*type == QLatin1String("ANZ")) {
        keep = c.acceptANZPos == kAvailable;
        // The ANZ deactivation is started before the type is cleared further down.
        if (!keep && m_app.m_payments.startAnzDeactivate)
            m_app.m_payments.startAnzDeactivate();
    }
    if (!keep && m_app.m_payments.clearSpiType)
        m_app.m_payments.clearSpiType();
}

// Rebuilds the payment rows from scratch, so flags set on the old rows are lost. The staff's
// choice comes back from the disabled list and the store's from the calls at the end.
void OrderingOptions::initPaymentMethodOptions() {
    const QList<PaymentMethod> &disabled = m_app.m_setting.disabledPaymentMethods;
    auto option = [&disabled](PaymentMethod m) {
        PaymentMethodOption o;
        o.method = m;
        o.appAvailable = !disabled.contains(m);
        return o;
    };
    // Without store detail a default StoreConfig stands in, and the rows that depend on no switch
    // are still built.
    const StoreConfig config = m_app.m_storeDetail ? m_app.m_storeDetail->storeConfig : StoreConfig{};
    auto on = [](const QString &v) {
        return v == kAvailable;
    };

    QList<PaymentMethodOption> options;
    PaymentMethodOption assembly = option(PaymentMethod::ASSEMBLYPAYMENT);
    if (m_app.m_storeDetail && m_app.m_storeDetail->assemblyPayConfig) {
        // Without a CREDIT row there is no card surcharge to add.
        for (const AssemblyPaySurcharge &row : m_app.m_storeDetail->assemblyPayConfig->surcharges) {
            // The first CREDIT row decides, even at zero. With CREDIT 0 followed by CREDIT 15 the
            // loop stops at the 0 and no surcharge is set.
            if (row.cardType == CardType::CREDIT) {
                if (row.value != 0)
                    assembly.surcharge = row;
                break;
            }
        }
    }
    options << assembly;
    PaymentMethodOption pod = option(PaymentMethod::PAYONDELIVERY);
    // The row is still listed, so looking the method up does not throw.
    pod.kioskAvailable = false;
    options << pod;
    for (PaymentMethod m : {PaymentMethod::CHINAPAY, PaymentMethod::SUPERPAY, PaymentMethod::OMIPAY,
                            PaymentMethod::MPAY, PaymentMethod::PYNG, PaymentMethod::HUEPAY})
        options << option(m);
    const bool windcave = on(config.acceptWindcave);
    // This row exists only when the store accepts Windcave; checkPaymentMethod relies on that.
    if (windcave)
        options << option(PaymentMethod::WINDCAVE);
    if (on(config.acceptANZPos)) {
        PaymentMethodOption anz = option(PaymentMethod::ANZPOS);
        if (m_app.m_storeDetail && m_app.m_storeDetail->anzPosStoreConfig) {
            std::optional<AnzPosSurcharge> percentage;
            std::optional<AnzPosSurcharge> unit;
            // There is no break here, so the last row of each type wins.
            for (const AnzPosSurcharge &row : m_app.m_storeDetail->anzPosStoreConfig->surcharges) {
                if (row.type == QLatin1String("PERCENTAGE"))
                    percentage = row;
                else if (row.type == QLatin1String("UNIT"))
                    unit = row;
            }
            // A percentage above zero beats a unit amount. PERCENTAGE 2 with UNIT 30 gives the
            // percentage, PERCENTAGE 0 with UNIT 30 gives the unit, and with neither row the
            // surcharge stays empty.
            if (percentage && percentage->value > 0)
                anz.anzSurcharge = percentage;
            else
                anz.anzSurcharge = unit;
        }
        options << anz;
    }
    options << option(PaymentMethod::LINKLYCLOUD);
    // The list must be in place before the store flags are set below, because those calls look for
    // their rows in it.
    m_app.m_paymentMethodOptions = options;
    if (windcave && m_app.m_payments.startWindcaveInit)
        m_app.m_payments.startWindcaveInit();
    if (m_app.m_payments.startLinklyCloudInit)
        m_app.m_payments.startLinklyCloudInit();

    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::PAYONDELIVERY, !on(config.acceptPOD));
    // When the store does not accept Windcave there is no row to change; the same goes for ANZPOS
    // below.
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::WINDCAVE, on(config.acceptWindcave));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::ASSEMBLYPAYMENT, on(config.acceptAssemblyPayment));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::ANZPOS, on(config.acceptANZPos));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::LINKLYCLOUD, true);
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::CHINAPAY, on(config.acceptChinaPay));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::MPAY, on(config.acceptMPay));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::PYNG, on(config.acceptPyng));
    m_app.updatePaymentMethodStoreAvailable(PaymentMethod::HUEPAY, on(config.acceptHuePay));
    // SUPERPAY and OMIPAY are reached in turn: SUPERPAY gets its store flag only when ChinaPay is
    // off, and OMIPAY only when both others are off. With ChinaPay off and SuperPay on, OMIPAY
    // keeps the flag its new row started with.
    if (!on(config.acceptChinaPay))
        m_app.updatePaymentMethodStoreAvailable(PaymentMethod::SUPERPAY, on(config.acceptSuperPay));
    if (!on(config.acceptChinaPay) && !on(config.acceptSuperPay))
        m_app.updatePaymentMethodStoreAvailable(PaymentMethod::OMIPAY, on(config.acceptOmiPay));
}

// A method without a row is ignored. Nothing is signalled or saved here, as the flag comes from
// the store and not from the settings.
void OrderingOptions::updatePaymentMethodStoreAvailable(PaymentMethod method, bool flag) {
    for (PaymentMethodOption &o : m_app.m_paymentMethodOptions)
        if (o.method == method)
            o.storeAvailable = flag;
}

void OrderingOptions::updatePaymentMethodAppAvailable(PaymentMethod method, bool flag) {
    auto it = std::find_if(m_app.m_paymentMethodOptions.begin(), m_app.m_paymentMethodOptions.end(),
                           [method](const PaymentMethodOption &o) { return o.method == method; });
    // Throws before the row or the settings are touched, so a failed call leaves both as they
    // were.
    if (it == m_app.m_paymentMethodOptions.end())
        throw std::out_of_range("no option for this payment method");
    it->appAvailable = flag;
    QList<PaymentMethod> &disabled = m_app.mutableSetting().disabledPaymentMethods;
    // The contains test keeps a method from being listed twice when it is switched off again.
    if (!flag && !disabled.contains(method))
        disabled.append(method);
    else if (flag)
        disabled.removeAll(method);
    emit m_app.changed();
    m_app.persistSetting();
}

// Returns a copy, so changing the result does not change the list. Throws for a method with no
// row, such as ANZPOS when the store does not accept it.
PaymentMethodOption OrderingOptions::getPaymentMethodOption(PaymentMethod method) const {
    for (const PaymentMethodOption &o : m_app.m_paymentMethodOptions)
        if (o.method == method)
            return o;
    throw std::out_of_range("no option for this payment method");
}

// Tests only that a Windcave row is present, not its availability flags.
bool OrderingOptions::checkPaymentMethod() const {
    return std::any_of(m_app.m_paymentMethodOptions.begin(), m_app.m_paymentMethodOptions.end(),
                       [](const PaymentMethodOption &o) { return o.method == PaymentMethod::WINDCAVE; });
}

void OrderingOptions::initOrderOptions() {
    // Clearing first lets this run again without doubling the rows. DINEIN goes in first, which
    // makes it the first choice of availableOrderType.
    m_app.m_orderOptions.clear();
    for (OrderTypeOption t : {OrderTypeOption::DINEIN, OrderTypeOption::TAKEAWAY})
        m_app.m_orderOptions << OrderOption{t, !m_app.m_setting.disabledOrderOptions.contains(t)};
}

void OrderingOptions::initScanningOptions() {
    m_app.m_scanningOptions.clear();
    // Only the staff's scanning list is read here; whether the order type itself is on is not
    // looked at.
    for (ScanningTypeOption t : {ScanningTypeOption::DINEIN, ScanningTypeOption::TAKEAWAY})
        m_app.m_scanningOptions << ScanningOption{t, true,
                                                  !m_app.m_setting.disabledScanningOptions.contains(t)};
}

void OrderingOptions::updateOrderTypeAvailable(OrderTypeOption type, bool flag) {
    const auto availableCount = std::count_if(m_app.m_orderOptions.begin(), m_app.m_orderOptions.end(),
                                              [](const OrderOption &o) { return o.available; });
    // The last available order type cannot be switched off. With both on, one may go (count 2);
    // after that the count is 1 and a request to switch off changes no option.
    if (flag || availableCount > 1) {
        for (OrderOption &o : m_app.m_orderOptions)
            if (o.type == type)
                o.available = flag;
        // Scanning for this type goes off whichever way the flag went, so it has to be switched on
        // again separately. The cast needs both enums to give the same number to the same type.
        m_app.updateScanningTypeAvailable(ScanningTypeOption(int(type)), false);
        QList<OrderTypeOption> &disabled = m_app.mutableSetting().disabledOrderOptions;
        if (flag)
            disabled.removeAll(type);
        else if (!disabled.contains(type))
            disabled.append(type);
    }
    // Signalled even when the request was refused, so listeners can read the unchanged state
    // again.
    emit m_app.changed();
    m_app.persistSetting();
}

void OrderingOptions::updateScanningTypeAvailable(ScanningTypeOption type, bool flag) {
    const OrderTypeOption orderType = OrderTypeOption(int(type));
    const bool orderAvailable =
        std::any_of(m_app.m_orderOptions.begin(), m_app.m_orderOptions.end(),
                    [orderType](const OrderOption &o) { return o.type == orderType && o.available; });
    // Refuses only switching on, and then neither signals nor saves. Switching off passes whatever
    // the order type's state.
    if (!orderAvailable && flag)
        return;
    for (ScanningOption &o : m_app.m_scanningOptions)
        if (o.type == type)
            o.appAvailable = flag;
    QList<ScanningTypeOption> &disabled = m_app.mutableSetting().disabledScanningOptions;
    if (!flag && !disabled.contains(type))
        disabled.append(type);
    else if (flag)
        disabled.removeAll(type);
    emit m_app.changed();
    m_app.persistSetting();
}

// The first available row wins; DINEIN is also the answer when the list is empty or nothing is
// available.
OrderTypeOption OrderingOptions::availableOrderType() const {
    for (const OrderOption &o : m_app.m_orderOptions)
        if (o.available)
            return o.type;
    return OrderTypeOption::DINEIN;
}

// True for an empty list as well, so the answer means something only after initOrderOptions.
bool OrderingOptions::checkIsBothOrderType() const {
    return std::all_of(m_app.m_orderOptions.begin(), m_app.m_orderOptions.end(),
                       [](const OrderOption &o) { return o.available; });
}

// Reads the staff flag alone, and is false before initScanningOptions has run.
bool OrderingOptions::checkIsScanningDineInType() const {
    for (const ScanningOption &o : m_app.m_scanningOptions)
        if (o.type == ScanningTypeOption::DINEIN)
            return o.appAvailable;
    return false;
}

bool OrderingOptions::checkIsScanningTakeAwayType() const {
    for (const ScanningOption &o : m_app.m_scanningOptions)
        if (o.type == ScanningTypeOption::TAKEAWAY)
            return o.appAvailable;
    return false;
}
