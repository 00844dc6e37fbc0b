#pragma once

#include "TaskRunner.h"
#include "utils/ui/UiServices.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

namespace printtest {

// Runs a task to its end and rethrows what it threw; a task that does not finish within the limit
// fails the test instead of hanging it.
template<typename T>
T run(QCoro::Task<T> task, int limitMs = 20000) {
    return runTask(std::move(task), limitMs);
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
