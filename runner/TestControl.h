#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class AppRoot;
class QLocalServer;
class QLocalSocket;
class QQuickWindow;

// Test tooling, off unless VORNEX_TEST_CONTROL names a local socket path: end-to-end tests drive the
// real kiosk through it from another process. One request per line, one reply per line:
//   find <objectName>   -> {"x":..,"y":..,"w":..,"h":..,"enabled":..,"text":".."} or "none"
//                          (the topmost visible item with that name, in window coordinates; its
//                          text, or the first text shown inside it)
//   press|move|release <x> <y>   -> "ok"   (a finger, as mouse events on the window)
//   names <prefix>      -> ["..", ..] the visible items whose objectName starts so
//   keys <text>         -> "ok"   (typed by a hardware keyboard into the focused field)
//   route               -> the navigator's current route
//   shot <path>         -> "ok" or "error"
// With the socket on, VORNEX_TEST_SECOND_MS shortens the inactivity time-out's counted second.
// Only a local socket (a file the kiosk's user owns), never a network address.
class TestControl : public QObject {
    Q_OBJECT
public:
    TestControl(QQuickWindow *window, AppRoot &root, QObject *parent = nullptr);

    // Listens when the variable is set; false when it is set and the socket cannot be opened.
    bool listenFromEnvironment();

private:
    void onConnection();
    void onReadable(QLocalSocket *socket);
    [[nodiscard]] QByteArray answer(const QByteArray &line);
    [[nodiscard]] QByteArray find(const QString &objectName) const;
    [[nodiscard]] QByteArray names(const QString &prefix) const;
    void sendMouse(int type, const QPointF &at);

    QPointer<QQuickWindow> m_window;
    AppRoot &m_root;
    QLocalServer *m_server = nullptr;
    QElapsedTimer m_clock;
};
