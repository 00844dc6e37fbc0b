// A bare Qt Quick window that reports its first frame the way the kiosk does.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { visible: true; width: 800; height: 800; color: \"white\" }");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            std::printf("first-frame\n");
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
