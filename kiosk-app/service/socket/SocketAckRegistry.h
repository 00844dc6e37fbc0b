#pragma once

#include "service/socket/SocketCompleter.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The commands waiting for the station's acknowledgement, by message id.
class SocketAckRegistry {
public:
    SocketAckRegistry() = default;
    SocketAckRegistry(const SocketAckRegistry &) = delete;
    SocketAckRegistry &operator=(const SocketAckRegistry &) = delete;
    ~SocketAckRegistry();

    // Registers at once (the task starts eagerly), then waits at most `limit`. An older entry of
    // the same id is replaced. Throws SocketTimeoutError on the limit, or the error of failAll.
    QCoro::Task<QJsonObject> waitForAck(QString messageId, std::chrono::milliseconds limit);

    // The id an acknowledgement names; with no id in it, the only waiting command's id. Empty
    // when it names nothing usable. Its own "messageId" never counts.
    [[nodiscard]] QString resolveMessageId(const QJsonObject &ack) const;

    // Removes and completes the entry the acknowledgement names; false when none waits for it.
    bool complete(const QJsonObject &ack);

    // Why the station refused the command: the payload's "code", else its "error", else
    // "unknown error". None when the acknowledgement counts as success.
    static std::optional<QString> refusalReason(const QJsonObject &ack);

    // Ends every waiting entry with a SocketError(error) and empties the registry.
    void failAll(const QString &error);

    [[nodiscard]] qsizetype waitingCount() const { return m_entries.size(); }

private:
    QHash<QString, std::shared_ptr<SocketCompleter>> m_entries;
};
