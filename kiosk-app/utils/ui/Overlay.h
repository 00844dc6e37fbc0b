#pragma once

#include "UiServices.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The loading overlay and the toasts, as state the QML host draws.
class Overlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application root")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The line under the spinner, empty for none.
    Q_PROPERTY(QString status READ status NOTIFY loadingChanged)
public:
    enum class Position { Bottom, Center, Top };
    Q_ENUM(Position)

    explicit Overlay(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString status() const { return m_status; }
    Q_INVOKABLE void showLoading(const QString &status = {});
    Q_INVOKABLE void hideLoading();
    Q_INVOKABLE void showToast(const QString &text, Overlay::Position position = Position::Bottom,
                               int durationMs = 2000);

    static Position fromToastPosition(ToastPosition position);

signals:
    void loadingChanged();
    void toastRequested(const QString &text, Overlay::Position position, int durationMs);

private:
    bool m_loading = false;
    QString m_status;
};

// The production UI services: the navigator, the dialogs and the overlay of the one window.
class AppUiServices : public UiServices {
public:
    AppUiServices(Navigator &navigator, Dialogs &dialogs, Overlay &overlay);

    Navigator &navigator() override { return m_navigator; }
    Dialogs &dialogs() override { return m_dialogs; }
    void showLoading() override { m_overlay.showLoading(); }
    void showLoadingStatus(const QString &status) override { m_overlay.showLoading(status); }
    void hideLoading() override { m_overlay.hideLoading(); }
    void showToast(const QString &text, ToastPosition position, int durationMs) override;

private:
    Navigator &m_navigator;
    Dialogs &m_dialogs;
    Overlay &m_overlay;
};
