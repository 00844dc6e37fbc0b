#pragma once

#include <QString>

#include <functional>

// The id of the newest cloud notification seen in this run. Notification ids are times in epoch
// milliseconds as decimal text, so a longer id, or one of the same length that sorts later, is newer.
// At its first use the mark stands six hours back, so notifications left over from a short outage
// are still applied.
class NotificationWatermark {
public:
    using Clock = std::function<qint64()>; // epoch milliseconds
    static constexpr qint64 kLookBackMs = 6LL * 60 * 60 * 1000;

    explicit NotificationWatermark(Clock clock = {});

    // The one mark of the process, shared by every listener.
    static NotificationWatermark &process();

    // Moves the mark to `id` and answers true when `id` is newer. An id that is not all digits is
    // never newer: it would otherwise stop every later notification.
    bool advance(const QString &id);
    [[nodiscard]] QString value();

    static bool isNumericId(const QString &id);

private:
    Clock m_clock;
    QString m_value;
};
