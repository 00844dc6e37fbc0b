#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>

// One pending answer of the station link (an acknowledgement, a reply, a connect). It ends exactly
// once: by a value, an error or its time limit, whichever comes first; later endings are ignored.
// The waiting coroutine resumes inside the call that ends it, so an answer handled in a chunk is
// seen before the next message of that chunk. Made by create(): the awaiter keeps it alive, and
// its deletion is deferred to the event loop, so ending it from its own timer is safe.
class SocketCompleter : public QObject, public std::enable_shared_from_this<SocketCompleter> {
    Q_OBJECT
public:
    static std::shared_ptr<SocketCompleter> create();

    [[nodiscard]] bool isDone() const { return m_done; }

    void complete(const QJsonObject &value);
    void fail(std::exception_ptr error);
    // Fails with a SocketTimeoutError(text, limit) unless it ends before the limit.
    void armTimeout(std::chrono::milliseconds limit, const QString &text);

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<SocketCompleter> completer)
            : m_completer(std::move(completer)) {}
        [[nodiscard]] bool await_ready() const noexcept { return m_completer->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_completer->m_waiter = waiter; }
        QJsonObject await_resume();

    private:
        std::shared_ptr<SocketCompleter> m_completer;
    };

    // co_await gives the value, or rethrows the error, once the completer has ended.
    static Awaiter wait(std::shared_ptr<SocketCompleter> completer) { return Awaiter(std::move(completer)); }

private:
    SocketCompleter() = default;
    void finish();

    bool m_done = false;
    QJsonObject m_value;
    std::exception_ptr m_error;
    QTimer m_timer;
    std::coroutine_handle<> m_waiter;
};
