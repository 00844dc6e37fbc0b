/*
 * Matches incoming ack messages to the coroutines waiting for them. waitForAck stores a completer
 * under the message id and suspends; complete works out which id an ack belongs to, takes that
 * entry out and hands the ack to the waiter. A wait can also end with an exception, through its
 * time limit or through failAll. Whether an ack means refusal is a separate question, answered by
 * refusalReason from the payload alone.
 */
#include "service/socket/SocketAckRegistry.h"

#include "service/socket/SocketError.h"
#include "service/socket/SocketJsonText.h"

#include <QJsonValue>

namespace {
// Trimmed so that an id of only blanks counts as no id.
QString idText(const QJsonValue &value) {
    return SocketJsonText::of(value).trimmed();
}

// Only the first key of the list that is present (not null) counts, even when its text is empty.
QString firstPresent(const QJsonObject &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return idText(value);
    }
    return {};
}
} // namespace

SocketAckRegistry::~SocketAckRegistry() {
    failAll(QStringLiteral("Socket disconnected"));
}

// The entry is stored before the first suspension, so an ack arriving right after the call finds
// it. A second wait with the same id replaces the entry, and an ack then reaches only the newer
// one.
QCoro::Task<QJsonObject> SocketAckRegistry::waitForAck(QString messageId, std::chrono::milliseconds limit) {
    auto completer = SocketCompleter::create();
    completer->armTimeout(limit, QStringLiteral("Timed out waiting for ack of ") + messageId);
    m_entries.insert(messageId, completer);
    try {
        QJsonObject ack = co_await SocketCompleter::wait(completer);
        co_return ack;
    } catch (...) {
        // A time-out leaves the entry behind; a newer entry of the same id is not ours to drop.
        const auto it = m_entries.constFind(messageId);
        if (it != m_entries.constEnd() && *it == completer)
            m_entries.remove(messageId);
        throw;
    }
}

// Tries the places for an id from the most explicit to the least, and an empty result moves on to
// the next. With payload {"messageId": "", "ackFor": "7"} the payload step gives an empty text,
// because messageId is present, so "7" is not used and the top-level keys are tried next.
QString SocketAckRegistry::resolveMessageId(const QJsonObject &ack) const {
    QString id = idText(ack.value(QLatin1String("replyTo")));
    if (!id.isEmpty())
        return id;
    const QJsonValue payloadValue = ack.value(QLatin1String("payload"));
    if (payloadValue.isObject()) {
        const QJsonObject payload = payloadValue.toObject();
        id = idText(payload.value(QLatin1String("replyTo")));
        if (!id.isEmpty())
            return id;
        id = firstPresent(payload, {"messageId", "requestMessageId", "refMessageId", "ackFor"});
        if (!id.isEmpty())
            return id;
    }
    id = firstPresent(ack, {"requestMessageId", "refMessageId", "ackFor"});
    if (!id.isEmpty())
        return id;
    // An ack that names no id is given to the waiter only if there is exactly one; with none or
    // several it stays unmatched.
    if (m_entries.size() == 1)
        return m_entries.constBegin().key();
    return {};
}

bool SocketAckRegistry::complete(const QJsonObject &ack) {
    const QString id = resolveMessageId(ack);
    if (id.isEmpty())
        return false;
    // Taking the entry out before completing it means a repeated ack with the same id finds
    // nothing and returns false.
    const auto completer = m_entries.take(id);
    if (!completer || completer->isDone())
        return false;
    completer->complete(ack);
    return true;
}

void SocketAckRegistry::failAll(const QString &error) {
    // Taken first: a resumed waiter may touch the registry while we go through the list.
    const auto entries = std::exchange(m_entries, {});
    for (const auto &completer : entries)
        completer->fail(std::make_exception_ptr(SocketError(error)));
}

// No value means the ack is not a refusal, which includes an ack without a payload object. A
// payload {"success": false, "error": "busy"} gives "busy", and {"status": " Rejected "} gives
// "unknown error".
std::optional<QString> SocketAckRegistry::refusalReason(const QJsonObject &ack) {
    const QJsonValue payloadValue = ack.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    const QJsonObject payload = payloadValue.toObject();
    const bool rejected = SocketJsonText::of(payload.value(QLatin1String("status"))).trimmed().toLower() ==
                          QLatin1String("rejected");
    // Only the JSON value false refuses; the text "false" does not.
    const QJsonValue success = payload.value(QLatin1String("success"));
    if (!rejected && !(success.isBool() && !success.toBool()))
        return std::nullopt;
    // code wins over error when both are present, even if its text is empty.
    for (const char *key : {"code", "error"}) {
        const QJsonValue value = payload.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return SocketJsonText::of(value);
    }
    return QStringLiteral("unknown error");
}
