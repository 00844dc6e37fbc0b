/*
 * Runs the application's real root object and QML window inside a test, with a local fake backend
 * in place of the server and the finger replaced by synthetic mouse events. The constructor
 * installs a process-wide message handler, and start() then builds backend, stores, root, image
 * cache, engine and window in that order, so it has to succeed before any navigation or input.
 * Navigation, dialogs and presses all find their targets through item(), which searches the live
 * item tree, and the wait functions repeat such checks while Qt events keep running. Warnings
 * arrive by two ways, the engine's signal and the message handler, and warnings() joins them.
 */
#include "ScreenHarness.h"

#include "l10n/LocalizedTexts.h"
#include "routes/AssetImageProvider.h"
#include "states/AppRoot.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlProperty>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML module's plugin is linked in statically, so something has to refer to it or the linker
// may drop it and the import would fail.
Q_IMPORT_QML_PLUGIN(VornexPlugin)

namespace testsupport {
namespace {
// Application fonts belong to the whole process, so the flag keeps a second harness in the same
// test binary from registering them again.
void loadFontsOnce() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // The environment variable wins over the folder compiled in as a macro of the same name.
    const QString dir = qEnvironmentVariable("VORNEX_FONTS_DIR", QStringLiteral(VORNEX_FONTS_DIR));
    for (const char *file : {"Poppins_400Regular.ttf", "Poppins_500Medium.ttf", "Poppins_600SemiBold.ttf",
                             "Poppins_700Bold.ttf"})
        QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + QLatin1String(file));
    QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
}

// Items in paint order, last painted last.
void collect(QQuickItem *item, QList<QQuickItem *> &out) {
    out.append(item);
    QList<QQuickItem *> children = item->childItems();
    // Siblings with equal z keep their child order, which is why the sort must be stable: A(z 0),
    // B(z 1), C(z 0) come out as A, C, B, and B counts as topmost.
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (QQuickItem *child : children)
        collect(child, out);
}

// Qt and QML warnings; the application's own log categories ("vornex.*") are its business, not a
// screen fault.
QStringList g_screenWarnings;
QtMessageHandler g_previousHandler = nullptr;
void screenHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // The 7 characters compared include the dot, so "vornex.net" is the application's own category
    // while "vornex" or "vornexui" is not.
    const bool own = context.category && qstrncmp(context.category, "vornex.", 7) == 0;
    if (!own && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
        g_screenWarnings << message;
    // Every message is passed on, recorded or not, so the log looks the same as without a harness.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// An item's opacity() is its own value and does not include its parents', so a page faded to 0 is
// noticed only by walking up from the item to the root.
bool effectivelyVisible(QQuickItem *item) {
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    }
    return true;
}
} // namespace

ScreenHarness::ScreenHarness()
    : ScreenHarness(Options{}) {}

ScreenHarness::ScreenHarness(Options options)
    : m_options(std::move(options)) {
    // The list is shared by the process; clearing it here keeps warnings of an earlier harness out
    // of this test.
    g_screenWarnings.clear();
    g_previousHandler = qInstallMessageHandler(screenHandler);
    // The language is settled here, before start(), because it goes into the stored locale, the
    // root and the screenshot names.
    m_language = m_options.language;
    if (m_language.isEmpty())
        m_language = qEnvironmentVariable("VORNEX_SCREEN_LANGUAGE", QStringLiteral("en"));
    // The lambda writes to m_qmlErrors, which is declared before the engine and therefore still
    // exists while the engine is being destroyed.
    QObject::connect(&m_engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &errors) {
        for (const QQmlError &e : errors)
            m_qmlErrors << e.toString();
    });
}

ScreenHarness::~ScreenHarness() {
    // A press left over from pressDown() is lifted while the window is still there to receive it.
    release();
    if (m_window)
        m_window->close();
    // Members are destroyed after this body, so messages logged during the engine's teardown go to
    // the previous handler and are not collected.
    qInstallMessageHandler(g_previousHandler);
}

bool ScreenHarness::start() {
    loadFontsOnce();
    if (!m_backend.start()) {
        m_qmlErrors << QStringLiteral("fake backend did not start");
        return false;
    }
    if (m_options.loadStoreFixtures) {
        m_backend.loadStoreFixtures(m_options.storeId);
        // Advertisements whose pictures the fake serves, so the slideshow has something to show.
        QJsonArray ads;
        // With the default of 2, "ad-1" points to /ads/1.png and gets the castorel picture, and
        // "ad-2" to /ads/2.png with the other one. With 0 the loop is skipped and the store's list
        // is served empty.
        for (int i = 1; i <= m_options.ads; ++i) {
            const QString path = QStringLiteral("/ads/%1.png").arg(i);
            ads.append(FakeBackend::advertisement(QStringLiteral("ad-%1").arg(i), QStringLiteral("RELEASED"),
                                                  QStringLiteral("IMAGE"), m_backend.baseUrl() + path));
            QFile picture(i % 2 ? QStringLiteral(":/Vornex/assets/castorel/login_bg.png")
                                : QStringLiteral(":/Vornex/assets/login_bg.png"));
            picture.open(QIODevice::ReadOnly);
            FakeReply reply = FakeReply::text(200, picture.readAll());
            reply.contentType = "image/png";
            m_backend.on("GET", path, reply);
        }
        m_backend.on("GET", QStringLiteral("/cms/store/") + m_options.storeId, FakeReply::records(ads));
    }
    // The address comes from the running backend, so this has to follow m_backend.start(), and it
    // precedes the root so that the root is built with the test environment in place.
    Constants::setEnvironment(
        {{QStringLiteral("APIRUI"), m_backend.baseUrl()},
         {QStringLiteral("WHERE_AM_I"), QStringLiteral("test")},
         {QStringLiteral("APIKEY"), QStringLiteral("0123456789abcdef0123456789ABCDEF")}});
    m_preferences = std::make_unique<Preferences>();
    m_secrets = std::make_unique<MemorySecretStore>();
    m_preferences->setString(QStringLiteral("locale"), m_language);
    if (m_options.signedIn) {
        m_preferences->setString(QStringLiteral("storeId"), m_options.storeId);
        m_secrets->set(AppRoot::kAccessToken, QStringLiteral("token-1"));
    }
    // The hook runs after the defaults are stored, so a test can overwrite the locale or store id
    // as well as add values.
    if (m_options.prepare)
        m_options.prepare(*m_preferences);
    // The root is given references to both stores. They are declared before it in the class, so
    // they are destroyed after it.
    m_root = std::make_unique<AppRoot>(*m_preferences, *m_secrets,
                                       makeTempDir() + QStringLiteral("/kiosk.sqlite"), m_language);
    if (m_options.configure)
        m_options.configure(*m_root);
    m_imageCache = std::make_unique<ImageCacheFactory>(makeTempDir() + QStringLiteral("/images"));
    m_imageCache->install(m_engine);
    AssetImageProvider::install(m_engine);
    // The module's files lie under :/Vornex in the resources, so the resource root has to be an
    // import path.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.load(QUrl::fromLocalFile(QStringLiteral(VORNEX_RUNNER_MAIN_QML)));
    // load() returns nothing; an empty list of root objects is how a failed load shows.
    if (m_engine.rootObjects().isEmpty()) {
        m_qmlErrors << QStringLiteral("the root QML did not load");
        return false;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (!m_window) {
        m_qmlErrors << QStringLiteral("the root QML is not a window");
        return false;
    }
    // Offscreen, full screen means the fake screen's size: the kiosk's portrait size instead.
    m_window->showNormal();
    m_window->setGeometry(0, 0, 1080, 1920);
    // The root starts only once the window is loaded and sized, so what start() triggers meets a
    // complete QML scene.
    m_root->start();
    return QTest::qWaitForWindowExposed(m_window) && m_window->width() == 1080 && m_window->height() == 1920;
}

bool ScreenHarness::showRoute(const QString &route, const QVariant &arguments, int timeoutMs) {
    // A refused navigation returns at once instead of using up the timeout.
    if (!m_root->navigator()->pushNamedAndRemoveAll(route, arguments))
        return false;
    return waitForItem(route, timeoutMs) != nullptr;
}

int ScreenHarness::openDialog(const QString &name, const QVariantMap &arguments, int timeoutMs) {
    const int id = m_root->dialogs()->open(name, arguments);
    // For the name "confirm" the item waited for is "dialog:confirm". An id of 0 means nothing was
    // opened, so the wait is skipped.
    if (id == 0 || !waitForItem(QStringLiteral("dialog:") + name, timeoutMs))
        return 0;
    return id;
}

QQuickItem *ScreenHarness::item(const QString &objectName) const {
    if (!m_window)
        return nullptr;
    QList<QQuickItem *> all;
    collect(m_window->contentItem(), all);
    // The last painted is the one on top: dialogs above pages, the newest dialog above older ones.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        // Hidden items with the same name are passed over, so a covered but visible item can still
        // be found when the upper one is invisible.
        if ((*it)->objectName() == objectName && effectivelyVisible(*it))
            return *it;
    }
    return nullptr;
}

QQuickItem *ScreenHarness::waitForItem(const QString &objectName, int timeoutMs) {
    QQuickItem *found = nullptr;
    // The condition stores the item it finds, so the result is the one seen by the last check. The
    // pointer is not guarded: look it up again after further events, since QML may delete the
    // item.
    if (!QTest::qWaitFor([&] { return (found = item(objectName)) != nullptr; }, timeoutMs))
        return nullptr;
    return found;
}

bool ScreenHarness::waitGone(const QString &objectName, int timeoutMs) {
    return QTest::qWaitFor([&] { return item(objectName) == nullptr; }, timeoutMs);
}

bool ScreenHarness::waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

QPointF ScreenHarness::centre(QQuickItem *item) const {
    // Scene coordinates equal window coordinates here, so the point can be handed directly to the
    // mouse functions.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

bool ScreenHarness::tap(const QString &objectName, int timeoutMs) {
    // A timed-out wait gives null, which the other overload turns into false.
    return tap(waitForItem(objectName, timeoutMs));
}

bool ScreenHarness::tap(QQuickItem *item) {
    if (!item || !item->isEnabled() || !m_window)
        return false;
    const QPoint at = centre(item).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, at);
    // The release comes 20 ms after the press, and the events processed afterwards let the
    // handlers' queued work run before the caller looks at the result.
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at, 20);
    QCoreApplication::processEvents();
    return true;
}

bool ScreenHarness::longPress(const QString &objectName, int holdMs) {
    QQuickItem *found = waitForItem(objectName);
    if (!found || !found->isEnabled())
        return false;
    const QPoint at = centre(found).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, at);
    // qWait keeps the event loop running, which the press-and-hold timer needs in order to fire; a
    // plain sleep would block it.
    QTest::qWait(holdMs);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return true;
}

bool ScreenHarness::pressDown(const QString &objectName) {
    QQuickItem *found = waitForItem(objectName);
    if (!found || !found->isEnabled())
        return false;
    // The point is kept rather than the item, so release() can lift the finger even if the item
    // has moved or gone.
    m_held = centre(found);
    QTest::mousePress(m_window, Qt::LeftButton, {}, m_held->toPoint());
    QTest::qWait(120); // let the pressed look animate in
    return true;
}

void ScreenHarness::release() {
    if (m_held && m_window)
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, m_held->toPoint());
    // Resetting makes a second release() do nothing, including the one from the destructor.
    m_held.reset();
}

bool ScreenHarness::typeKeys(const QString &prefix, const QString &text) {
    for (const QChar c : text) {
        // With prefix "keyboard.key:" the text "a b" taps "keyboard.key:a", "keyboard.key:space"
        // and "keyboard.key:b". A key that does not show within 2 seconds ends the typing, and the
        // earlier characters stay entered.
        const QString key = c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c);
        if (!tap(prefix + key, 2000))
            return false;
    }
    return true;
}

QString ScreenHarness::textOf(const QString &objectName) const {
    // This looks once without waiting, and a missing item gives the same empty string as an empty
    // text.
    QQuickItem *found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

QString ScreenHarness::shotName(const QString &routeOrDialog) {
    QString name = routeOrDialog;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // Only leading slashes are dropped; inner ones become underscores so the name stays a single
    // file: "/orders/detail" gives "orders_detail".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

QString ScreenHarness::shot(const QString &routeOrDialog) {
    const QString dir = qEnvironmentVariable("VORNEX_SCREENSHOTS_DIR");
    if (dir.isEmpty() || !m_window)
        return {};
    QDir().mkpath(dir);
    // Two frames so bindings and images settle.
    QTest::qWait(50);
    const QString path = dir + QLatin1Char('/') + shotName(routeOrDialog) + QLatin1Char('-') + m_language +
                         QStringLiteral(".png");
    m_window->grabWindow().save(path);
    return path;
}

QStringList ScreenHarness::warnings() const {
    // Engine errors and start() failures come first, then logged messages, so the list is not in
    // order of time.
    QStringList all = m_qmlErrors;
    for (const QString &w : g_screenWarnings) {
        // Offscreen platform notices are not the screens' faults.
        if (w.contains(QStringLiteral("This plugin does not support")))
            continue;
        all << w;
    }
    return all;
}

void ScreenHarness::clearWarnings() {
    m_qmlErrors.clear();
    g_screenWarnings.clear();
}

} // namespace testsupport
