/*
 * Lets another process drive the window through a local socket. Each complete line goes from
 * onReadable() to answer(), which picks the action by the first word, and the result goes back as
 * one line. Lookups walk the live item tree anew for each request, so nothing is remembered
 * between them. Input is sent to the window synchronously, so "ok" is written after its handlers
 * have run.
 */
#include "TestControl.h"

#include "states/AppRoot.h"
#include "states/TimeoutRouteObserver.h"
#include "utils/ui/Navigator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
constexpr qsizetype kMaxLine = 4096;

// Lists a parent before its children and siblings in childItems() order, the order find() walks
// backwards.
void collect(QQuickItem *item, QList<QQuickItem *> &out) {
    out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

// An item's own text, else the first text shown inside it (a button drawn as a box with a label).
QString shownText(const QQuickItem *item) {
    // An item that has a text property answers with it even when it is empty; only items without
    // one are searched for a label.
    const QVariant own = item->property("text");
    if (own.isValid())
        return own.toString();
    for (const QQuickItem *child : item->childItems()) {
        if (child->isVisible()) {
            if (QString text = shownText(child); !text.isEmpty())
                return text;
        }
    }
    return {};
}

// Opacity is checked up the whole parent chain because Qt Quick still calls an item visible at
// opacity 0. The size test looks at the item alone.
bool effectivelyVisible(const QQuickItem *item) {
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0.0)
            return false;
    }
    return item->width() > 0 && item->height() > 0;
}
} // namespace

TestControl::TestControl(QQuickWindow *window, AppRoot &root, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_root(root) {
    m_clock.start();
}

bool TestControl::listenFromEnvironment() {
    const QString path = qEnvironmentVariable("VORNEX_TEST_CONTROL");
    if (path.isEmpty())
        return true;
    QLocalServer::removeServer(path); // a socket left by an earlier run
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &TestControl::onConnection);
    // A counted second of the inactivity time-out, shortened so a road does not wait minutes.
    bool ok = false;
    const int secondMs = qEnvironmentVariableIntValue("VORNEX_TEST_SECOND_MS", &ok);
    // An unset variable, text that is no number, zero and negative values all keep the normal
    // tick.
    if (ok && secondMs > 0)
        m_root.timeoutObserver()->setTick(std::chrono::milliseconds(secondMs));
    return true;
}

void TestControl::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestControl::onReadable(QLocalSocket *socket) {
    // Several requests arriving together are answered in order, and an unfinished line stays in
    // the buffer until its newline comes.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine).trimmed();
        socket->write(answer(line) + '\n');
    }
    // What is left here has no newline yet. Beyond 4096 bytes the connection is dropped, so the
    // buffer cannot grow without end; the disconnected signal then deletes the socket.
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort();
}

QByteArray TestControl::answer(const QByteArray &line) {
    // The guarded pointer turns null when the window is destroyed, and a request can still arrive
    // after that.
    if (!m_window)
        return "error no window";
    // Only the first space separates, so "keys hello world" gives the verb "keys" and the text
    // "hello world".
    const qsizetype space = line.indexOf(' ');
    const QByteArray verb = space < 0 ? line : line.left(space);
    const QString rest = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    if (verb == "find")
        return find(rest);
    if (verb == "keys") {
        // A hardware keyboard (or a scanner's wedge) typing into the focused field.
        for (const QChar c : rest) {
            // The key code is 0 and no modifier is set, so the character travels only as the
            // event's text. That suits text fields, but not shortcuts or handlers that look at the
            // key code.
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(m_window, &down);
            QCoreApplication::sendEvent(m_window, &up);
        }
        return "ok";
    }
    if (verb == "names")
        return names(rest);
    if (verb == "route")
        return m_root.navigator()->currentRoute().toUtf8();
    // The path may contain spaces, and its suffix decides the image format.
    if (verb == "shot")
        return m_window->grabWindow().save(rest) ? "ok" : "error";
    if (verb == "press" || verb == "move" || verb == "release") {
        const QStringList xy = rest.split(QLatin1Char(' '));
        if (xy.size() != 2)
            return "error";
        const QPointF at(xy[0].toDouble(), xy[1].toDouble());
        sendMouse(verb == "press"  ? QEvent::MouseButtonPress
                  : verb == "move" ? QEvent::MouseMove
                                   : QEvent::MouseButtonRelease,
                  at);
        return "ok";
    }
    return "error unknown";
}

QByteArray TestControl::find(const QString &objectName) const {
    QList<QQuickItem *> all;
    collect(m_window->contentItem(), all);
    // The last painted is the one on top: dialogs above pages, the newest dialog above older ones.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        QQuickItem *item = *it;
        if (item->objectName() != objectName || !effectivelyVisible(item))
            continue;
        // Scene coordinates are the ones press expects, so a reply with x 100 and w 40 is hit in
        // the middle at x 120. A disabled item is found too, with "enabled" false.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QJsonObject reply{{QStringLiteral("x"), box.x()},
                                {QStringLiteral("y"), box.y()},
                                {QStringLiteral("w"), box.width()},
                                {QStringLiteral("h"), box.height()},
                                {QStringLiteral("enabled"), item->isEnabled()},
                                {QStringLiteral("text"), shownText(item)}};
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }
    return "none";
}

QByteArray TestControl::names(const QString &prefix) const {
    QList<QQuickItem *> all;
    collect(m_window->contentItem(), all);
    QJsonArray shown;
    for (const QQuickItem *item : std::as_const(all)) {
        // Every name starts with an empty prefix, so "names" alone lists all visible named items;
        // unnamed ones are left out by the first test. A name used by two visible items appears
        // twice.
        if (!item->objectName().isEmpty() && item->objectName().startsWith(prefix) &&
            effectivelyVisible(item))
            shown.append(item->objectName());
    }
    return QJsonDocument(shown).toJson(QJsonDocument::Compact);
}

void TestControl::sendMouse(int type, const QPointF &at) {
    const auto eventType = static_cast<QEvent::Type>(type);
    // Qt wants the buttons held after the event: none after a release, the left one during a press
    // or a move. A move therefore counts as a drag, and it names no button of its own because none
    // changed.
    const Qt::MouseButtons buttons = eventType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eventType, at, m_window->mapToGlobal(at),
                      eventType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // An event built by hand has no time of its own. The running clock gives rising timestamps,
    // which Qt Quick uses to tell double clicks and the speed of a flick.
    event.setTimestamp(quint64(m_clock.elapsed()));
    QCoreApplication::sendEvent(m_window, &event);
}
