#pragma once

#include <QString>

class Navigator;
class Dialogs;

enum class ToastPosition { Bottom, Center, Top };

// What a state object may do to the screen: navigate, open dialogs, show the loading overlay and
// toasts. It stands where a screen context would, so states never reach for the view tree.
class UiServices {
public:
    virtual ~UiServices() = default;

    virtual Navigator &navigator() = 0;
    virtual Dialogs &dialogs() = 0;
    virtual void showLoading() = 0;
    // The overlay with a status line under the spinner; screens without one show the plain spinner.
    virtual void showLoadingStatus(const QString &status) {
        Q_UNUSED(status)
        showLoading();
    }
    virtual void hideLoading() = 0;
    virtual void showToast(const QString &text, ToastPosition position = ToastPosition::Bottom,
                           int durationMs = 2000) = 0;
};
