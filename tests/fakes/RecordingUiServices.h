#pragma once

#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// UI services that draw nothing. They record toasts, the loading overlay and every dialog opened,
// navigate a real Navigator that knows the ordering routes, and leave dialogs open until a test
// closes them (closeDialog) so the awaiting code goes on.
class RecordingUiServices : public UiServices {
public:
    struct Toast {
        QString text;
        ToastPosition position;
        int durationMs;
    };
    struct OpenedDialog {
        int id = 0;
        QString name;
        QVariantMap arguments;
        bool dismissible = true;
    };

    // `dialogNames` are the dialogs that open and wait; any other name completes at once.
    explicit RecordingUiServices(const QStringList &dialogNames = {});
    ~RecordingUiServices() override;

    Navigator &navigator() override { return m_navigator; }
    Dialogs &dialogs() override { return m_dialogs; }
    void showLoading() override;
    void hideLoading() override;
    void showToast(const QString &text, ToastPosition position, int durationMs) override;

    [[nodiscard]] QStringList toastTexts() const;
    // The newest dialog of that name, or an empty record.
    [[nodiscard]] OpenedDialog lastDialog(const QString &name) const;
    [[nodiscard]] QStringList dialogNames() const;
    // Closes the newest open dialog of that name with `result`; false when none is open.
    bool closeDialog(const QString &name, const QVariant &result = {});

    QList<Toast> toasts;
    QList<OpenedDialog> opened;
    int loadingShown = 0;
    int loadingHidden = 0;
    bool loading = false;

private:
    Navigator m_navigator;
    Dialogs m_dialogs;
    QMetaObject::Connection m_openedConnection;
};
