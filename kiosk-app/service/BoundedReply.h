#pragma once

#include <QCoroTask>
#include <QNetworkReply>

#include <chrono>
#include <memory>

// Deletes a reply on the event loop after cutting it off from every receiver.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const {
        if (!reply)
            return;
        reply->disconnect();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// How a bounded wait for a reply ended.
enum class ReplyEnd { Finished, TimedOut, TooLarge };

// Waits for the reply to finish, aborting it when the transfer takes longer than `timeout` or the
// body grows past `maxBytes`, so no peer can hold the caller or its memory without limit.
QCoro::Task<ReplyEnd> awaitBounded(QNetworkReply *reply, std::chrono::milliseconds timeout, qint64 maxBytes);
