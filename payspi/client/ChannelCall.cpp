/*
 * Turns the messenger's callbacks into coroutines for outgoing calls, and into queued handler runs
 * for incoming ones. invokeChannel parks the reply in a PendingReply and either returns its value
 * or throws; installCallHandler answers through the MethodResult that came with the call.
 */
#include "ChannelCall.h"

#include "ChannelValue.h"
#include "PayspiErrors.h"
#include "PayspiLogging.h"

#include <QCoroSignal>
#include <QObject>

#include <memory>

namespace payspi {

using embedder::EncodableValue;
using embedder::MethodReply;

namespace {

// Carries one reply from the messenger's callback to the waiting coroutine.
class PendingReply : public QObject {
    Q_OBJECT
public:
    void finish(MethodReply r) {
        // The reply and the flag must be set before the signal, because the waiting coroutine
        // reads the reply once it resumes.
        reply = std::move(r);
        done = true;
        emit finished();
    }
    MethodReply reply;
    bool done = false;
signals:
    void finished();
};

} // namespace

QCoro::Task<EncodableValue> invokeChannel(embedder::MethodChannel &channel, std::string method,
                                          EncodableValue arguments) {
    // Shared with the callback, so the object lives until both the coroutine and the messenger are
    // through with it.
    auto pending = std::make_shared<PendingReply>();
    const std::string channelName = channel.name();
    const bool sent = channel.invokeMethod(method, arguments,
                                           [pending](const MethodReply &reply) { pending->finish(reply); });
    if (!sent)
        throw PayspiCallError(
            QStringLiteral("channel-unavailable"),
            QStringLiteral("The %1 channel is not available.").arg(QString::fromStdString(channelName)));
    // The callback may already have run inside invokeMethod. Its signal is then gone, and awaiting
    // it would never end.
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

void installCallHandler(embedder::MethodChannel &channel, QObject *context, PayspiMethodCallHandler handler) {
    if (!handler) {
        channel.setMethodCallHandler({});
        return;
    }
    auto shared = std::make_shared<PayspiMethodCallHandler>(std::move(handler));
    channel.setMethodCallHandler([context, shared](const embedder::MethodCall &call,
                                                   std::unique_ptr<embedder::MethodResult> r) {
        // Made shared so the queued lambda can capture it by copy and keep it until the answer is
        // given.
        std::shared_ptr<embedder::MethodResult> result(std::move(r));
        // `context` must stay alive while the handler is installed. If it is destroyed with a call
        // still queued, that call never reaches the handler.
        QMetaObject::invokeMethod(
            context,
            [shared, result, method = call.method(), arguments = call.arguments()] {
                try {
                    const QVariant value = (*shared)(QString::fromStdString(method), toVariant(arguments));
                    result->success(toEncodable(value));
                } catch (const std::exception &e) {
                    qCWarning(lcPayspi) << "handler failed for" << method.c_str() << ":" << e.what();
                    result->error("handler-failed", e.what());
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace payspi

#include "ChannelCall.moc"
