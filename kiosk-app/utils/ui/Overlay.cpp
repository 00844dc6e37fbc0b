/*
 * Keeps the loading flag and status line that the view reads, and passes toasts on as signals
 * without storing them. AppUiServices forwards to three objects it holds by reference, so they
 * must outlive it.
 */
#include "Overlay.h"

Overlay::Overlay(QObject *parent)
    : QObject(parent) {}

void Overlay::showLoading(const QString &status) {
    // A changed status still signals while loading; only an exact repeat is dropped.
    if (m_loading && m_status == status)
        return;
    m_loading = true;
    m_status = status;
    emit loadingChanged();
}

void Overlay::hideLoading() {
    if (!m_loading)
        return;
    // Calls are not counted: one hide ends the overlay after several shows.
    m_loading = false;
    m_status.clear();
    emit loadingChanged();
}

void Overlay::showToast(const QString &text, Position position, int durationMs) {
    emit toastRequested(text, position, durationMs);
}

Overlay::Position Overlay::fromToastPosition(ToastPosition position) {
    switch (position) {
    case ToastPosition::Center:
        return Position::Center;
    case ToastPosition::Top:
        return Position::Top;
    case ToastPosition::Bottom:
        break;
    }
    return Position::Bottom;
}

AppUiServices::AppUiServices(Navigator &navigator, Dialogs &dialogs, Overlay &overlay)
    : m_navigator(navigator)
    , m_dialogs(dialogs)
    , m_overlay(overlay) {}

void AppUiServices::showToast(const QString &text, ToastPosition position, int durationMs) {
    m_overlay.showToast(text, Overlay::fromToastPosition(position), durationMs);
}
