#pragma once

#include "utils/ui/UiServices.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

namespace printtest {

namespace detail {
template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error,
                    QEventLoop &loop, bool &done) {
    try {
        result = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
inline QCoro::Task<> driveVoid(QCoro::Task<> task, std::exception_ptr &error, QEventLoop &loop, bool &done) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs a task to its end in a nested event loop and rethrows what it threw; a task that does not
// finish within the limit fails the test instead of hanging it.
template<typename T>
T run(QCoro::Task<T> task, int limitMs = 20000) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::drive<T>(std::move(task), result, error, loop, done);
    if (!done) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return *result;
}

inline void run(QCoro::Task<> task, int limitMs = 20000) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    detail::driveVoid(std::move(task), error, loop, done);
    if (!done) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
}

// Records the toasts a document run shows.
class RecordingUi : public UiServices {
public:
    Navigator &navigator() override { throw std::logic_error("no navigator in printing tests"); }
    Dialogs &dialogs() override { throw std::logic_error("no dialogs in printing tests"); }
    void showLoading() override {}
    void hideLoading() override {}
    void showToast(const QString &text, ToastPosition position, int durationMs) override {
        toasts.append(text);
        lastPosition = position;
        lastDurationMs = durationMs;
    }

    QStringList toasts;
    ToastPosition lastPosition = ToastPosition::Center;
    int lastDurationMs = 0;
};

} // namespace printtest
