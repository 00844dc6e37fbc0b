#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>

// One pending answer of the station link (an acknowledgement or a reply). It ends exactly once:
// by a value, an error or its time limit, whichever comes first; later endings are ignored.
// Held by shared_ptr so a waiting coroutine keeps it alive until it resumes.
class SocketCompleter : public QObject {
    Q_OBJECT
public:
    SocketCompleter() = default;

    [[nodiscard]] bool isDone() const { return m_done; }

    void complete(const QJsonObject &value);
    void fail(std::exception_ptr error);
    // Fails with a SocketTimeoutError(text, limit) unless it ends before the limit.
    void armTimeout(std::chrono::milliseconds limit, const QString &text);

    // The value, or the error rethrown, once the completer has ended.
    static QCoro::Task<QJsonObject> wait(std::shared_ptr<SocketCompleter> completer);

signals:
    void finished();

private:
    bool m_done = false;
    QJsonObject m_value;
    std::exception_ptr m_error;
    QTimer m_timer;
};
