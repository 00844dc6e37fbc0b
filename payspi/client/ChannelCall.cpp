#include "ChannelCall.h"

#include "PayspiErrors.h"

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
    auto pending = std::make_shared<PendingReply>();
    const std::string channelName = channel.name();
    const bool sent = channel.invokeMethod(method, arguments,
                                           [pending](const MethodReply &reply) { pending->finish(reply); });
    if (!sent)
        throw PayspiCallError(
            QStringLiteral("channel-unavailable"),
            QStringLiteral("The %1 channel is not available.").arg(QString::fromStdString(channelName)));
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

} // namespace payspi

#include "ChannelCall.moc"
