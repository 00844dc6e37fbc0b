// A bare Qt Quick window that reports its first frame the way the kiosk does. With the argument
// "text" it also shows one line in the kiosk's own font, loaded the way the kiosk loads it.
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    const bool withText = argc > 1 && std::strcmp(argv[1], "text") == 0;
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (withText) {
        const QString dir = qEnvironmentVariable("VORNEX_FONTS_DIR", QStringLiteral(VORNEX_FONTS_DIR));
        for (const char *file : {"Poppins_400Regular.ttf", "Poppins_500Medium.ttf", "Poppins_600SemiBold.ttf",
                                 "Poppins_700Bold.ttf"})
            QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + QLatin1String(file));
        engine.loadData("import QtQuick\nWindow { visible: true; width: 800; height: 800; color: \"white\"\n"
                        "  Text { anchors.centerIn: parent; text: \"Welcome\"; font.family: \"Poppins\";"
                        " font.pixelSize: 32 } }");
    } else {
        engine.loadData(
            "import QtQuick\nWindow { visible: true; width: 800; height: 800; color: \"white\" }");
    }
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            // The same line as the kiosk's probe: milliseconds since main() began.
            std::printf("first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QGuiApplication::quit);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
