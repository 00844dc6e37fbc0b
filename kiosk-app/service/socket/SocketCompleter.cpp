#include "service/socket/SocketCompleter.h"

#include "service/socket/SocketError.h"

#include <QCoroSignal>

void SocketCompleter::complete(const QJsonObject &value) {
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_value = value;
    emit finished();
}

void SocketCompleter::fail(std::exception_ptr error) {
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_error = std::move(error);
    emit finished();
}

void SocketCompleter::armTimeout(std::chrono::milliseconds limit, const QString &text) {
    if (m_done)
        return;
    m_timer.setSingleShot(true);
    m_timer.setInterval(limit);
    QObject::disconnect(&m_timer, nullptr, this, nullptr);
    connect(&m_timer, &QTimer::timeout, this,
            [this, limit, text] { fail(std::make_exception_ptr(SocketTimeoutError(text, limit))); });
    m_timer.start();
}

QCoro::Task<QJsonObject> SocketCompleter::wait(std::shared_ptr<SocketCompleter> completer) {
    if (!completer->isDone())
        co_await qCoro(completer.get(), &SocketCompleter::finished);
    if (completer->m_error)
        std::rethrow_exception(completer->m_error);
    co_return completer->m_value;
}
