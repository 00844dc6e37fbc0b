/*
 * Carries each terminal operation to the native side as one method call with named arguments. The
 * operations build an EncodableMap and go through call, which awaits the reply and drops its
 * value; getTenantsList uses invoke directly because it needs the value. The method names and map
 * keys are the contract with the native side, so renaming one here breaks that call.
 */
#include "SpiMethodChannel.h"

#include "ChannelCall.h"
#include "ChannelValue.h"
#include "PayspiLogging.h"

namespace payspi {

using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;

namespace {

// An absent value becomes a null EncodableValue, so the key is still sent and differs from an
// empty text.
EncodableValue text(const std::optional<QString> &v) {
    return v ? EncodableValue(v->toStdString()) : EncodableValue();
}

} // namespace

// The channel holds a plain pointer to the wrapper in m_messenger. The wrapper must be made first
// and destroyed last, which the order of the members in the class ensures.
SpiMethodChannel::SpiMethodChannel(VxMessenger *messenger, QObject *parent)
    : PayspiPlatform(parent)
    , m_messenger(std::make_unique<embedder::BinaryMessenger>(messenger))
    , m_channel(std::make_unique<embedder::MethodChannel>(m_messenger.get(), "payspi")) {}

SpiMethodChannel::~SpiMethodChannel() = default;

QCoro::Task<EncodableValue> SpiMethodChannel::invoke(std::string method, EncodableValue arguments) {
    return invokeChannel(*m_channel, std::move(method), std::move(arguments));
}

// Takes its arguments by value so that the coroutine owns them while it is suspended. An exception
// from invoke passes through co_await into this task.
QCoro::Task<> SpiMethodChannel::call(std::string method, EncodableValue arguments) {
    co_await invoke(std::move(method), std::move(arguments));
}

QCoro::Task<> SpiMethodChannel::init(const std::optional<QString> &eftposAddress,
                                     const std::optional<QString> &posId, const PayspiInitOptions &options) {
    // Stays null when no secrets are given; an empty secrets map is sent as an empty map instead.
    EncodableValue secrets;
    if (options.secrets) {
        EncodableMap m;
        for (auto it = options.secrets->begin(); it != options.secrets->end(); ++it)
            m.set(it.key().toStdString(), it.value().toString().toStdString());
        secrets = std::move(m);
    }
    // Of the options, only these four travel; appKey, merchantId, username, enablePrinting and
    // port are not passed on.
    return call("init", EncodableMap{{"posId", text(posId)},
                                     {"serialNumber", text(options.serialNumber)},
                                     {"eftposAddress", text(eftposAddress)},
                                     {"apiKey", text(options.apiKey)},
                                     {"tenantCode", text(options.tenantCode)},
                                     {"secrets", secrets}});
}

QCoro::Task<> SpiMethodChannel::start() {
    return call("start");
}
QCoro::Task<> SpiMethodChannel::pair() {
    return call("pair");
}
QCoro::Task<> SpiMethodChannel::unpair() {
    return call("unpair");
}
QCoro::Task<> SpiMethodChannel::dispose() {
    return call("dispose");
}
QCoro::Task<> SpiMethodChannel::setPosId(const QString &posId) {
    return call("setPosId", EncodableMap{{"posId", posId.toStdString()}});
}
QCoro::Task<> SpiMethodChannel::setSerialNumber(const QString &serialNumber) {
    return call("setSerialNumber", EncodableMap{{"serialNumber", serialNumber.toStdString()}});
}
QCoro::Task<> SpiMethodChannel::setEftposAddress(const QString &address) {
    return call("setEftposAddress", EncodableMap{{"address", address.toStdString()}});
}
QCoro::Task<> SpiMethodChannel::setSignatureFlowOnEftpos(bool value) {
    return call("setSignatureFlowOnEftpos", EncodableMap{{"signatureFlowOnEftpos", value}});
}
QCoro::Task<> SpiMethodChannel::setPromptForCustomerCopyOnEftpos(bool value) {
    return call("setPromptForCustomerCopyOnEftpos", EncodableMap{{"promptForCustomerCopyOnEftpos", value}});
}
QCoro::Task<> SpiMethodChannel::setTenantCode(const QString &tenantCode) {
    return call("setTenantCode", EncodableMap{{"tenantCode", tenantCode.toStdString()}});
}

// The key arrives by reference and is copied into the arguments before the first suspension, so
// the caller's string need not outlive the wait.
QCoro::Task<QList<Tenant>> SpiMethodChannel::getTenantsList(const QString &apiKey) {
    // Built before the co_await: g++ 12 cannot keep a string literal's array across a suspension.
    EncodableValue args = EncodableMap{{"apiKey", apiKey.toStdString()}, {"countryCode", std::string("AU")}};
    const EncodableValue reply = co_await invoke("getTenantsList", std::move(args));
    // A null reply is not a list either and throws, while an empty list returns no tenants.
    const auto *list = reply.as<EncodableList>();
    if (!list)
        throw PayspiParseError(QStringLiteral("getTenantsList: the reply is not a list"));
    QList<Tenant> tenants;
    for (const auto &item : *list) {
        // Tested before the conversion, because toMap() on another type gives an empty map and
        // would hide the real cause. One bad element fails the whole call, since the tenants read
        // so far are dropped with the exception.
        if (!item.is<EncodableMap>())
            throw PayspiParseError(QStringLiteral("getTenantsList: an element is not a map"));
        tenants.append(Tenant::fromMap(toVariant(item).toMap()));
    }
    co_return tenants;
}

QCoro::Task<> SpiMethodChannel::pairingConfirmCode() {
    return call("pairingConfirmCode");
}
QCoro::Task<> SpiMethodChannel::pairingCancel() {
    return call("pairingCancel");
}
QCoro::Task<> SpiMethodChannel::ackFlowEndedAndBackToIdle() {
    return call("ackFlowEndedAndBackToIdle");
}

QCoro::Task<> SpiMethodChannel::initiatePurchaseTx(const QString &posRefId, int purchaseAmount, int tipAmount,
                                                   int cashoutAmount, bool promptForCashout) {
    // The amounts go out unscaled: 1250 is sent as 1250.
    return call("initiatePurchaseTx", EncodableMap{{"posRefId", posRefId.toStdString()},
                                                   {"purchaseAmount", int32_t(purchaseAmount)},
                                                   {"tipAmount", int32_t(tipAmount)},
                                                   {"cashoutAmount", int32_t(cashoutAmount)},
                                                   {"promptForCashout", promptForCashout}});
}

QCoro::Task<> SpiMethodChannel::acceptSignature(bool accepted) {
    return call("acceptSignature", EncodableMap{{"accepted", accepted}});
}

QCoro::Task<> SpiMethodChannel::cancelTransaction() {
    return call("cancelTransaction");
}

// Events arrive on the same channel that carries the calls.
void SpiMethodChannel::handleMethodCall(PayspiMethodCallHandler handler) {
    installCallHandler(*m_channel, this, std::move(handler));
}

} // namespace payspi
