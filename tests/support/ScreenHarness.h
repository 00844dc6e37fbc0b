#pragma once

#include "FakeBackend.h"
#include "TestSupport.h"
#include "routes/ImageCacheFactory.h"

#include <QPointF>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AppRoot;
class Preferences;
class MemorySecretStore;

namespace testsupport {

// The real application root and the runner's window, offscreen at 1080x1920, against a local fake
// backend. Tests navigate by route, open dialogs by name, find items by objectName, press them
// like a finger and wait on what shows. Every QML or Qt warning is collected; a test checks
// `warnings()` is empty (SCREEN_VERIFY_CLEAN). With VORNEX_SCREENSHOTS_DIR set, shot() writes
// `<name>-<en|zh>.png` there; VORNEX_SCREEN_LANGUAGE ("en", "zh") picks the language.
class ScreenHarness {
public:
    struct Options {
        bool signedIn = true;          // token and store id stored: the first route is "/home"
        bool loadStoreFixtures = true; // the fake backend serves store `storeId`
        QString storeId = QStringLiteral("s1");
        int ads = 2;      // advertisements of the store, pictures served by the fake
        QString language; // empty: VORNEX_SCREEN_LANGUAGE, else "en"
        std::function<void(Preferences &)> prepare; // more stored values before the root starts
        std::function<void(AppRoot &)> configure;   // test hooks on the root before the window loads
    };

    ScreenHarness();
    explicit ScreenHarness(Options options);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    // Starts the fake backend, the root and the window; false (with a reason in warnings()) on failure.
    [[nodiscard]] bool start();

    [[nodiscard]] FakeBackend &backend() { return m_backend; }
    [[nodiscard]] AppRoot &root() { return *m_root; }
    [[nodiscard]] Preferences &preferences() { return *m_preferences; }
    [[nodiscard]] MemorySecretStore &secrets() { return *m_secrets; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    [[nodiscard]] QQmlEngine &engine() { return m_engine; }
    [[nodiscard]] QString language() const { return m_language; }

    // Replaces the stack with the route and waits until its page shows (objectName = route name).
    bool showRoute(const QString &route, const QVariant &arguments = {}, int timeoutMs = 5000);
    // Opens the dialog by name and waits until its layer shows; returns the dialog id (0 on failure).
    int openDialog(const QString &name, const QVariantMap &arguments = {}, int timeoutMs = 5000);

    // The first visible item with that objectName in the window (dialogs first, newest on top).
    [[nodiscard]] QQuickItem *item(const QString &objectName) const;
    // Waits until an item with that objectName is visible.
    QQuickItem *waitForItem(const QString &objectName, int timeoutMs = 5000);
    bool waitGone(const QString &objectName, int timeoutMs = 5000);
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

    // Finger down and up in the middle of the item; false when it is not visible or not enabled.
    bool tap(const QString &objectName, int timeoutMs = 5000);
    bool tap(QQuickItem *item);
    // Finger held for `holdMs` (long enough for a press-and-hold), then lifted.
    bool longPress(const QString &objectName, int holdMs = 900);
    // Finger down only, to see a pressed state; release() lifts it.
    bool pressDown(const QString &objectName);
    void release();
    // Taps the keys "<prefix><char>" for every character (the keyboard's keys are "keyboard.key:a",
    // the pads' "pad.key:7"); a space taps "<prefix>space".
    bool typeKeys(const QString &prefix, const QString &text);

    // Text of an item's `text` property.
    [[nodiscard]] QString textOf(const QString &objectName) const;

    // Saves the window to $VORNEX_SCREENSHOTS_DIR/<name>-<lang>.png when that is set. A route name
    // loses its slashes ("/home" -> "home"). Returns the path, or empty when not asked for.
    QString shot(const QString &routeOrDialog);
    [[nodiscard]] static QString shotName(const QString &routeOrDialog);

    [[nodiscard]] QStringList warnings() const;
    void clearWarnings();

private:
    QPointF centre(QQuickItem *item) const;

    Options m_options;
    QString m_language;
    QStringList m_qmlErrors;
    FakeBackend m_backend;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<AppRoot> m_root;
    // Pictures through the app's disk cache, in a folder of this test run; it outlives the engine.
    std::unique_ptr<ImageCacheFactory> m_imageCache;
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    std::optional<QPointF> m_held;
};

} // namespace testsupport

// Fails the test when the harness saw a warning.
#define SCREEN_VERIFY_CLEAN(h)                                                                               \
    do {                                                                                                     \
        const QStringList screenWarnings_ = (h).warnings();                                                  \
        QVERIFY2(screenWarnings_.isEmpty(), qPrintable(screenWarnings_.join(QLatin1Char('\n'))));            \
    } while (false)
