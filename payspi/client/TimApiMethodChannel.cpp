/*
 * Forwards terminal commands to a platform plugin over one method channel and turns the messages
 * of a second channel into Qt signals. Both channels share one messenger. Most commands return the
 * task of call(), which drops the plugin's reply value; getTerminalStatus reads it instead. Events
 * come in independently of commands, through onEventMessage, and only once the event loop has run
 * the queued listen(). A few overrides send nothing: they either complete at once or throw
 * PayspiNotImplemented.
 */
#include "TimApiMethodChannel.h"

#include "ChannelCall.h"
#include "ChannelValue.h"
#include "PayspiLogging.h"
#include "codec/MethodCodec.h"

#include <QDateTime>

#include <coroutine>

namespace payspi {

using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodCodec;
using embedder::MethodReply;

namespace {
// The defaults stand in only for an absent optional; an empty string that is present is sent as it
// is.
const char *const kDefaultAddress = "10.0.2.2";
const char *const kDefaultPosId = "12345678";
constexpr int32_t kPort = 7784;
} // namespace

// Both channels take m_messenger.get(), so the class must declare m_messenger before them: members
// are initialised in declaration order, whatever this list says. An empty nowMs falls back to the
// system clock. If the object is destroyed before the event loop runs, Qt drops the queued
// listen().
TimApiMethodChannel::TimApiMethodChannel(VxMessenger *messenger, Clock nowMs, QObject *parent)
    : PayspiPlatform(parent)
    , m_messenger(std::make_unique<embedder::BinaryMessenger>(messenger))
    , m_channel(std::make_unique<embedder::MethodChannel>(m_messenger.get(), kMethodChannel))
    , m_events(std::make_unique<embedder::MethodChannel>(m_messenger.get(), kEventChannel))
    , m_nowMs(nowMs ? std::move(nowMs) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
    // After the transport this one replaces has gone: its messenger takes its channel handlers
    // with it, by channel name.
    QMetaObject::invokeMethod(this, &TimApiMethodChannel::listen, Qt::QueuedConnection);
}

TimApiMethodChannel::~TimApiMethodChannel() = default;

// The event channel's protocol: "listen" on the channel starts the broadcast; each event then
// comes as a success envelope, a stream error as an error envelope, the end as an empty message.
void TimApiMethodChannel::listen() {
    // Installed before "listen" is sent, so that the first event already finds a receiver. It sits
    // on the messenger itself because events arrive as reply envelopes, not as method calls.
    m_messenger->setMessageHandler(
        kEventChannel, [this](const uint8_t *data, size_t size, embedder::BinaryMessenger::Responder) {
            onEventMessage(data, size);
        });
    // A failure here is only logged; commands on m_channel do not depend on it.
    m_events->invokeMethod("listen", EncodableValue(), [](const MethodReply &reply) {
        if (reply.kind == MethodReply::Kind::Success)
            return;
        qCWarning(lcPayspi) << "the TIM API events are not available:"
                            << (reply.kind == MethodReply::Kind::Error ? reply.message.c_str()
                                                                       : "no plugin listens");
    });
}

void TimApiMethodChannel::onEventMessage(const uint8_t *data, size_t size) {
    // Checked before decoding, since an empty message holds no envelope to decode.
    if (size == 0) {
        qCInfo(lcPayspi) << "the TIM API event stream ended";
        return;
    }
    const MethodReply envelope = MethodCodec::decodeReply(data, size);
    // An error envelope is logged and dropped, but the handler stays installed, so a later event
    // still gets through.
    if (envelope.kind != MethodReply::Kind::Success) {
        qCWarning(lcPayspi) << "TIM API event stream error:" << envelope.code.c_str()
                            << envelope.message.c_str();
        return;
    }
    // Without this check toMap() would turn a non-map value into an empty map, and receivers would
    // see an event with no content.
    if (!envelope.value.is<EncodableMap>()) {
        qCWarning(lcPayspi) << "TIM API event dropped: not a map";
        return;
    }
    emit event(toVariant(envelope.value).toMap());
}

// Both parameters are taken by value so that the coroutine frame owns them across the suspension;
// the callers are plain functions whose locals are gone by then.
QCoro::Task<> TimApiMethodChannel::call(std::string method, EncodableValue arguments) {
    co_await invokeChannel(*m_channel, std::move(method), std::move(arguments));
}

QCoro::Task<> TimApiMethodChannel::init(const std::optional<QString> &eftposAddress,
                                        const std::optional<QString> &posId, const PayspiInitOptions &) {
    // The port and the printing flag are fixed whatever the caller gives.
    return call("timApiInit", EncodableMap{{"eftposAddress",
                                            eftposAddress ? eftposAddress->toStdString() : kDefaultAddress},
                                           {"posId", posId ? posId->toStdString() : kDefaultPosId},
                                           {"port", kPort},
                                           {"enablePrinting", false}});
}

QCoro::Task<> TimApiMethodChannel::start() {
    return call("timApiStartListening");
}
QCoro::Task<> TimApiMethodChannel::pair() {
    return call("timApiPair");
}

QCoro::Task<> TimApiMethodChannel::dispose() {
    // Never suspends, but makes this function a coroutine, so the exception is kept in the task
    // and reaches whoever awaits it instead of being thrown at the call.
    co_await std::suspend_never{};
    throw PayspiNotImplemented(QStringLiteral("dispose"));
}

// Completes at once without telling the plugin, so the caller sees success whatever the value.
QCoro::Task<> TimApiMethodChannel::setSignatureFlowOnEftpos(bool) {
    co_return;
}
QCoro::Task<> TimApiMethodChannel::setPromptForCustomerCopyOnEftpos(bool) {
    co_return;
}

QCoro::Task<QList<Tenant>> TimApiMethodChannel::getTenantsList(const QString &) {
    co_return QList<Tenant>{};
}

QCoro::Task<> TimApiMethodChannel::pairingConfirmCode() {
    return call("timApiPairingConfirmCode");
}
QCoro::Task<> TimApiMethodChannel::pairingCancel() {
    return call("timApiPairingCancel");
}

// A purchase runs through timApiCharge.
QCoro::Task<> TimApiMethodChannel::initiatePurchaseTx(const QString &, int, int, int, bool) {
    // Needed for the same reason as in dispose(): the exception travels in the task.
    co_await std::suspend_never{};
    throw PayspiNotImplemented(QStringLiteral("initiatePurchaseTx"));
}

// Sends a different command from timApiCancel() below; the two are not interchangeable.
QCoro::Task<> TimApiMethodChannel::cancelTransaction() {
    return call("timApiCancelTransaction");
}

void TimApiMethodChannel::handleMethodCall(PayspiMethodCallHandler handler) {
    installCallHandler(*m_channel, this, std::move(handler));
}

// A null reply becomes "Unknown", while a value that QVariant cannot convert to text becomes an
// empty string.
QCoro::Task<QString> TimApiMethodChannel::getTerminalStatus() {
    std::string method = "getTerminalStatus";
    const EncodableValue reply = co_await invokeChannel(*m_channel, std::move(method));
    if (reply.isNull())
        co_return QStringLiteral("Unknown");
    co_return toVariant(reply).toString();
}

// From here to timApiDisconnect() each step is a separate command, and no order is enforced
// between them; the caller has to await them in sequence.
QCoro::Task<> TimApiMethodChannel::timApiConnect() {
    return call("timApiConnect");
}
QCoro::Task<> TimApiMethodChannel::timApiLogin() {
    return call("timApiLogin");
}
QCoro::Task<> TimApiMethodChannel::timApiActivate() {
    return call("timApiActivate");
}
QCoro::Task<> TimApiMethodChannel::timApiDeactivate() {
    return call("timApiDeactivate");
}
QCoro::Task<> TimApiMethodChannel::timApiLogout() {
    return call("timApiLogout");
}
QCoro::Task<> TimApiMethodChannel::timApiDisconnect() {
    return call("timApiDisconnect");
}

// With the clock at 1700000000000 the reference is "test_transaction_1700000000000", so references
// differ only if the clock readings do. The amount is sent unscaled as a double, 1250 as 1250.0,
// which holds every 32-bit int exactly.
QCoro::Task<> TimApiMethodChannel::timApiCharge(int amount) {
    const std::string posRefId = "test_transaction_" + std::to_string(m_nowMs());
    return call("timApiStartTransaction", EncodableMap{{"posRefId", posRefId}, {"amount", double(amount)}});
}

QCoro::Task<> TimApiMethodChannel::timApiCancel() {
    return call("timApiCancel");
}

} // namespace payspi
