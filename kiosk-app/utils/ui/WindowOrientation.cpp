/*
 * Reports the wanted content orientation to the window and remembers it, so apply and setWindow
 * may come in either order.
 */
#include "WindowOrientation.h"

void WindowOrientation::setWindow(QWindow *window) {
    m_window = window;
    if (m_window && m_orientation != Qt::PrimaryOrientation)
        m_window->reportContentOrientationChange(m_orientation);
}

void WindowOrientation::apply(Qt::ScreenOrientation orientation) {
    m_orientation = orientation;
    if (m_window && m_window->contentOrientation() != orientation)
        m_window->reportContentOrientationChange(orientation);
}
