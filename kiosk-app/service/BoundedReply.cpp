/*
 * Races a reply against a single-shot timer and a size check on its progress signal; either one
 * records its reason and aborts the reply, which ends the wait.
 */
#include "BoundedReply.h"

#include <QCoroNetworkReply>
#include <QTimer>

QCoro::Task<ReplyEnd> awaitBounded(QNetworkReply *reply, std::chrono::milliseconds timeout, qint64 maxBytes) {
    ReplyEnd end = ReplyEnd::Finished;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &end] {
        end = ReplyEnd::TimedOut;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &end, maxBytes](qint64 received, qint64) {
                         // The test on end keeps a recorded time-out from being overwritten by
                         // progress reported after it.
                         if (received > maxBytes && end == ReplyEnd::Finished) {
                             end = ReplyEnd::TooLarge;
                             reply->abort();
                         }
                     });
    timer.start(timeout);
    co_await reply;
    timer.stop();
    co_return end;
}
