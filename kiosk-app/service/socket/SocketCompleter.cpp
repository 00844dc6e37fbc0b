/*
 * Ends a pending answer and hands its outcome to the coroutine waiting for it. Value, error and
 * time limit all end in finish(), which stops the timer and resumes the waiter; await_resume()
 * then reads what was stored. The outcome is therefore stored before finish() is called.
 */
#include "service/socket/SocketCompleter.h"

#include "service/socket/SocketError.h"

std::shared_ptr<SocketCompleter> SocketCompleter::create() {
    return std::shared_ptr<SocketCompleter>(new SocketCompleter,
                                            [](SocketCompleter *c) { c->deleteLater(); });
}

void SocketCompleter::complete(const QJsonObject &value) {
    if (m_done)
        return;
    m_value = value;
    finish();
}

void SocketCompleter::fail(std::exception_ptr error) {
    if (m_done)
        return;
    m_error = std::move(error);
    finish();
}

void SocketCompleter::finish() {
    m_done = true;
    m_timer.stop();
    // Resuming may release the last owner; nothing of this object is touched afterwards.
    if (const auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}

void SocketCompleter::armTimeout(std::chrono::milliseconds limit, const QString &text) {
    if (m_done)
        return;
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(limit);
    // Arming again replaces the earlier limit; without this, each arming would add one more
    // handler with its old text and limit.
    QObject::disconnect(&m_timer, nullptr, this, nullptr);
    connect(&m_timer, &QTimer::timeout, this,
            [this, limit, text] { fail(std::make_exception_ptr(SocketTimeoutError(text, limit))); });
    m_timer.start();
}

QJsonObject SocketCompleter::Awaiter::await_resume() {
    if (m_completer->m_error)
        std::rethrow_exception(m_completer->m_error);
    return m_completer->m_value;
}
