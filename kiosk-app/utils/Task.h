#pragma once

#include <QCoroTask>
#include <QLoggingCategory>

#include <exception>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcTask)

namespace detail {
template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcTask) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcTask) << what << "failed with an unknown error";
    }
}
} // namespace detail

// Starts a task without awaiting it. Whatever it throws is logged here and never escapes into
// the event loop, so a timer or slot can start work safely.
template<typename T>
void detach(QCoro::Task<T> &&task, const char *what = "background task") {
    detail::runDetached<T>(std::move(task), what);
}
