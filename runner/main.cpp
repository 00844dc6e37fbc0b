#include "KioskFontConfig.h"
#include "TermbridgeCApi.h"
#include "TestControl.h"
#include "TimApiSimulator.h"
#include "db/AppDatabase.h"
#include "host/EmbedderHost.h"
#include "payspi/client/Payspi.h"
#include "payspi/client/TransportFactory.h"
#include "routes/ImageCacheFactory.h"
#include "service/ThumbzUpSettingsFromConfig.h"
#include "states/AppRoot.h"
#include "utils/Constants.h"
#include "utils/Logging.h"
#include "utils/Preferences.h"
#include "utils/PrivateFile.h"
#include "utils/SecretStore.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(VornexPlugin)

namespace {
const char *const kIconFontDir = "/usr/share/fonts/truetype/material-design-icons-iconfont";
// The CJK faces installed with the kiosk, for Chinese texts and names.
const char *const kCjkFontDir = "/usr/share/fonts/opentype/noto";

QString fontsDir() {
    return qEnvironmentVariable("VORNEX_FONTS_DIR", QStringLiteral(VORNEX_FONTS_DIR));
}

void loadFonts() {
    const QString dir = fontsDir();
    for (const char *file : {"Poppins_400Regular.ttf", "Poppins_500Medium.ttf", "Poppins_600SemiBold.ttf",
                             "Poppins_700Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + QLatin1String(file)) < 0)
            qCWarning(lcApp) << "font not found:" << file << "in" << dir;
    }
}

// The icon font is not needed for the first frame.
void loadIconFont() {
    QFontDatabase::addApplicationFont(QLatin1String(kIconFontDir) +
                                      QStringLiteral("/MaterialIcons-Regular.ttf"));
}
// Machines without the TIM API terminal plugin may play one, when the installation config asks.
void registerTimApiSimulator(embedder::EmbedderHost &host) {
    const std::optional<QString> text = Constants::value(QStringLiteral("TIMAPI_SIMULATOR"));
    if (!text)
        return;
    const std::optional<timapisim::SimulatorScript> script = timapisim::SimulatorScript::parse(*text);
    if (!script) {
        qCWarning(lcApp) << "TIMAPI_SIMULATOR: unknown script" << *text
                         << "- the simulator is not registered";
        return;
    }
    timapisim::TimApiSimulator::setScript(*script);
    host.registerPlugin(QStringLiteral("timapi-simulator"), &TimApiSimulatorRegisterWithRegistrar);
    qCInfo(lcApp) << "the TIM API terminal is simulated";
}
} // namespace

int main(int argc, char *argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication::setApplicationName(QStringLiteral("vornex"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vornex"));
    KioskFontConfig::install(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                             {fontsDir(), QLatin1String(kCjkFontDir), QLatin1String(kIconFontDir)});
    QGuiApplication app(argc, argv);
    Logging::install();

    const QString appSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The kiosk's own folder: preferences, secrets and config live here, for its user only.
    PrivateFile::makeDir(appSupport);
    PrivateFile::tighten(appSupport);
    try {
        Constants::setEnvironment(Constants::configPath(appSupport));
    } catch (const ConfigError &e) {
        std::fprintf(stderr, "vornex-kiosk cannot start: %s\n", e.what());
        return 2;
    }

    Preferences preferences(appSupport + QStringLiteral("/preferences.json"));
    preferences.load();
    // The font files parse and the keyring answers on workers while the engine starts up.
    QFuture<void> fonts = QtConcurrent::run(loadFonts);
    QFuture<std::unique_ptr<SecretStore>> secretsLoading =
        QtConcurrent::run([appSupport] { return openSecretStore(appSupport); });

    // Native plugins register on the main thread before anything can call them.
    embedder::EmbedderHost embedderHost;
    embedderHost.registerPlugin(QStringLiteral("termbridge"), &TermbridgeCApiRegisterWithRegistrar);
    registerTimApiSimulator(embedderHost);
    payspi::Payspi::setMessenger(embedderHost.appMessenger());
    payspi::Payspi::setTransportFactory(
        payspi::transportFactory(embedderHost.appMessenger(), thumbzUpSettingsFromConfig()));

    // The root outlives the engine, whose objects refer to it.
    std::optional<AppRoot> root;
    // Pictures go through one disk cache; the factory outlives the engine that uses it.
    ImageCacheFactory imageCache;
    QQmlApplicationEngine engine;
    imageCache.install(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    const std::unique_ptr<SecretStore> secrets = secretsLoading.takeResult();
    qCDebug(lcApp) << "init-" << true;
    root.emplace(preferences, *secrets, AppDatabase::defaultPath(), QStringLiteral("en_AU"));
    fonts.waitForFinished();
    engine.load(QUrl(QStringLiteral("qrc:/VornexKiosk/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    root->attachWindow(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));
    // Test tooling only: a local control socket, and the portrait size the offscreen screen lacks.
    TestControl control(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()), *root);
    if (qEnvironmentVariableIsSet("VORNEX_TEST_CONTROL")) {
        if (!control.listenFromEnvironment()) {
            std::fprintf(stderr, "vornex-kiosk cannot open the test control socket\n");
            return 2;
        }
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        window->showNormal();
        window->setGeometry(0, 0, 1080, 1920);
    }
    root->start();
    QTimer::singleShot(0, &app, loadIconFont);

    // Start-up probe for tooling: print the time to the first frame and quit.
    if (qEnvironmentVariableIsSet("VORNEX_EXIT_AFTER_FIRST_FRAME")) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [&app, &root, &sinceStart, window] {
                const auto *stack = window->findChild<QObject *>(QStringLiteral("pageStack"));
                const auto *page = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
                std::printf("first-frame-ms %lld route %s page %s\n",
                            static_cast<long long>(sinceStart.elapsed()),
                            qPrintable(root->navigator()->currentRoute()),
                            page ? qPrintable(page->objectName()) : "-");
                std::fflush(stdout);
                const QString shot = qEnvironmentVariable("VORNEX_SCREENSHOT");
                QTimer::singleShot(shot.isEmpty() ? 0 : 500, &app, [window, shot] {
                    if (!shot.isEmpty())
                        window->grabWindow().save(shot);
                    QGuiApplication::quit();
                });
            },
            Qt::SingleShotConnection);
    }
    const int code = QGuiApplication::exec();
    preferences.flush();
    // The app-side channel clients go before the host that carries their messages.
    payspi::Payspi::reset();
    return code;
}
