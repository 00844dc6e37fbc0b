#pragma once

#include <QPointer>
#include <QWindow>

// Tells the platform which way the kiosk's window content faces. Qt hands a window's reported
// content orientation to the platform, which takes it as the display's preferred orientation
// (on Windows, the process's auto-rotation preference). The last orientation asked for is kept,
// so a window attached later gets it at once.
class WindowOrientation {
public:
    void setWindow(QWindow *window);
    void apply(Qt::ScreenOrientation orientation);

    [[nodiscard]] Qt::ScreenOrientation orientation() const { return m_orientation; }

private:
    QPointer<QWindow> m_window;
    Qt::ScreenOrientation m_orientation = Qt::PrimaryOrientation;
};
