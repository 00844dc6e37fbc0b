#pragma once

#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QStringList>
#include <QUrl>

// UI services that draw nothing: they record toasts and the loading overlay, and navigate a real
// Navigator that knows the routes the services use.
class RecordingUi : public UiServices {
public:
    struct Toast {
        QString text;
        ToastPosition position;
        int durationMs;
    };

    RecordingUi()
        : m_dialogs(m_navigator) {
        for (const char *route : {"/home", "/login", "/menu"})
            m_navigator.registerRoute(QString::fromLatin1(route), QUrl(QStringLiteral("qrc:/none.qml")));
        m_navigator.setInitialRoute(QStringLiteral("/home"));
    }

    Navigator &navigator() override { return m_navigator; }
    Dialogs &dialogs() override { return m_dialogs; }
    void showLoading() override {
        ++loadingShown;
        loading = true;
    }
    void hideLoading() override {
        ++loadingHidden;
        loading = false;
    }
    void showToast(const QString &text, ToastPosition position, int durationMs) override {
        toasts.append({text, position, durationMs});
    }

    [[nodiscard]] QStringList toastTexts() const {
        QStringList out;
        for (const Toast &t : toasts)
            out << t.text;
        return out;
    }

    QList<Toast> toasts;
    int loadingShown = 0;
    int loadingHidden = 0;
    bool loading = false;

private:
    Navigator m_navigator;
    Dialogs m_dialogs;
};
