#include "SpiMethodChannel.h"

#include "ChannelValue.h"
#include "PayspiLogging.h"

#include <QCoroSignal>
#include <QPointer>

namespace payspi {

using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodReply;

namespace {

// Carries one reply from the messenger's callback to the waiting coroutine.
class PendingReply : public QObject {
    Q_OBJECT
public:
    void finish(MethodReply r) {
        reply = std::move(r);
        done = true;
        emit finished();
    }
    MethodReply reply;
    bool done = false;
signals:
    void finished();
};

EncodableValue text(const std::optional<QString> &v) {
    return v ? EncodableValue(v->toStdString()) : EncodableValue();
}

} // namespace

SpiMethodChannel::SpiMethodChannel(VxMessenger *messenger, QObject *parent)
    : PayspiPlatform(parent)
    , m_messenger(std::make_unique<embedder::BinaryMessenger>(messenger))
    , m_channel(std::make_unique<embedder::MethodChannel>(m_messenger.get(), "payspi")) {}

SpiMethodChannel::~SpiMethodChannel() = default;

QCoro::Task<EncodableValue> SpiMethodChannel::invoke(std::string method, EncodableValue arguments) {
    auto pending = std::make_shared<PendingReply>();
    const bool sent = m_channel->invokeMethod(
        method, arguments, [pending](const MethodReply &reply) { pending->finish(reply); });
    if (!sent)
        throw PayspiCallError(QStringLiteral("channel-unavailable"),
                              QStringLiteral("The payspi channel is not available."));
    if (!pending->done)
        co_await qCoro(pending.get(), &PendingReply::finished);
    const MethodReply &reply = pending->reply;
    switch (reply.kind) {
    case MethodReply::Kind::Success:
        co_return reply.value;
    case MethodReply::Kind::Error:
        throw PayspiCallError(QString::fromStdString(reply.code), QString::fromStdString(reply.message));
    case MethodReply::Kind::NotImplemented:
        break;
    }
    throw PayspiNotImplemented(QString::fromStdString(method));
}

QCoro::Task<> SpiMethodChannel::call(std::string method, EncodableValue arguments) {
    co_await invoke(std::move(method), std::move(arguments));
}

QCoro::Task<> SpiMethodChannel::init(const std::optional<QString> &eftposAddress,
                                     const std::optional<QString> &posId, const PayspiInitOptions &options) {
    EncodableValue secrets;
    if (options.secrets) {
        EncodableMap m;
        for (auto it = options.secrets->begin(); it != options.secrets->end(); ++it)
            m.set(it.key().toStdString(), it.value().toString().toStdString());
        secrets = std::move(m);
    }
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

QCoro::Task<QList<Tenant>> SpiMethodChannel::getTenantsList(const QString &apiKey) {
    // Built before the co_await: g++ 12 cannot keep a string literal's array across a suspension.
    EncodableValue args = EncodableMap{{"apiKey", apiKey.toStdString()}, {"countryCode", std::string("AU")}};
    const EncodableValue reply = co_await invoke("getTenantsList", std::move(args));
    const auto *list = reply.as<EncodableList>();
    if (!list)
        throw PayspiParseError(QStringLiteral("getTenantsList: the reply is not a list"));
    QList<Tenant> tenants;
    for (const auto &item : *list) {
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

void SpiMethodChannel::handleMethodCall(PayspiMethodCallHandler handler) {
    if (!handler) {
        m_channel->setMethodCallHandler({});
        return;
    }
    m_channel->setMethodCallHandler(
        [handler = std::move(handler)](const embedder::MethodCall &call,
                                       std::unique_ptr<embedder::MethodResult> r) {
            try {
                const QVariant value =
                    handler(QString::fromStdString(call.method()), toVariant(call.arguments()));
                r->success(toEncodable(value));
            } catch (const std::exception &e) {
                qCWarning(lcPayspi) << "event handler failed for" << call.method().c_str() << ":" << e.what();
                r->error("handler-failed", e.what());
            }
        });
}

} // namespace payspi

#include "SpiMethodChannel.moc"
