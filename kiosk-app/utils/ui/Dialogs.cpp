#include "Dialogs.h"

#include "Navigator.h"

#include <QCoreApplication>

#include <QLoggingCategory>
#include <coroutine>
#include <utility>

Q_LOGGING_CATEGORY(lcDialogs, "vornex.dialogs")

// The result of one awaited dialog. The awaiting coroutine is resumed from the event loop, so it
// never runs inside finish() and still completes when the service itself is being destroyed.
struct Dialogs::Waiter {
    QVariant result;
    bool done = false;
    std::coroutine_handle<> handle;
};

namespace {
// Awaiting copies the awaitable, so it only holds the shared waiter.
template<typename W>
struct WaiterAwaitable {
    std::shared_ptr<W> waiter;
    bool await_ready() const noexcept { return waiter->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    QVariant await_resume() const { return waiter->result; }
};
} // namespace

Dialogs::Dialogs(Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_navigator(&navigator) {}

Dialogs::~Dialogs() {
    // Nobody may wait forever on a dialog that can no longer close.
    const auto open = m_open;
    for (const auto &entry : open)
        finish(entry.first, {});
}

void Dialogs::registerDialog(const QString &name, const QUrl &component) {
    m_components.insert(name, component);
}

int Dialogs::open(const QString &name, const QVariantMap &arguments, Options options) {
    return openInternal(name, arguments, options, nullptr);
}

int Dialogs::openInternal(const QString &name, const QVariantMap &arguments, Options options,
                          std::shared_ptr<Waiter> waiter) {
    const auto it = m_components.constFind(name);
    if (it == m_components.constEnd()) {
        qCWarning(lcDialogs) << "unknown dialog refused:" << name;
        return 0;
    }
    const int routeId = m_navigator ? m_navigator->pushDialog(name, arguments) : 0;
    const int id = m_nextId++;
    if (waiter)
        m_waiters.insert(id, std::move(waiter));
    m_open.append({id, Open{name, arguments, routeId}});
    emit opened(id, name, *it, arguments, options.dismissible, options.alignBottom);
    return id;
}

QCoro::Task<QVariant> Dialogs::show(const QString &name, const QVariantMap &arguments, Options options) {
    // Held here before opening: the service may go away while the dialog is open, and a listener
    // of `opened` may close it before this line resumes.
    auto waiter = std::make_shared<Waiter>();
    const int id = openInternal(name, arguments, options, waiter);
    if (id == 0)
        co_return QVariant{};
    // A named awaitable: g++ 12 mishandles the lifetime of a temporary awaited in a co_return.
    WaiterAwaitable<Waiter> closing{std::move(waiter)};
    QVariant result = co_await closing;
    co_return result;
}

void Dialogs::finish(int id, const QVariant &result) {
    for (qsizetype i = 0; i < m_open.size(); ++i) {
        if (m_open[i].first != id)
            continue;
        const Open entry = m_open.takeAt(i).second;
        if (m_navigator && entry.routeId)
            m_navigator->removeDialog(entry.routeId);
        if (const std::shared_ptr<Waiter> waiter = m_waiters.take(id)) {
            waiter->result = result;
            waiter->done = true;
            if (const std::coroutine_handle<> h = std::exchange(waiter->handle, {}))
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiter, h] { h.resume(); }, Qt::QueuedConnection);
        }
        emit closed(id, result);
        return;
    }
}

bool Dialogs::closeByName(const QString &name, const QVariant &result) {
    for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
        if (m_open[i].second.name == name) {
            finish(m_open[i].first, result);
            return true;
        }
    }
    return false;
}

bool Dialogs::isOpen(const QString &name) const {
    for (const auto &entry : m_open) {
        if (entry.second.name == name)
            return true;
    }
    return false;
}

QStringList Dialogs::openDialogs() const {
    QStringList names;
    for (const auto &entry : m_open)
        names << entry.second.name;
    return names;
}

QVariantMap Dialogs::argumentsOf(int id) const {
    for (const auto &entry : m_open) {
        if (entry.first == id)
            return entry.second.arguments;
    }
    return {};
}
