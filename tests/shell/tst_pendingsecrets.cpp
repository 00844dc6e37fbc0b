#include "states/AppRoot.h"
#include "utils/PendingSecretStore.h"
#include "utils/Preferences.h"

#include <QPromise>
#include <QTest>
#include <QThread>

#include <thread>

// The secret store that is still opening at start: reads and writes wait for it, and the first
// route is decided without it when no store is chosen.
class TestPendingSecrets : public QObject {
    Q_OBJECT
private slots:
    void forwardsToTheOpenedStore();
    void firstUseWaitsForTheOpening();
    void firstRouteOpensOnlyWithAStore_data();
    void firstRouteOpensOnlyWithAStore();
};

namespace {
QFuture<std::unique_ptr<SecretStore>> opened(std::unique_ptr<SecretStore> store) {
    QPromise<std::unique_ptr<SecretStore>> promise;
    promise.start();
    promise.addResult(std::move(store));
    promise.finish();
    return promise.future();
}

std::unique_ptr<SecretStore> storeWithToken() {
    auto store = std::make_unique<MemorySecretStore>();
    store->set(AppRoot::kAccessToken, QStringLiteral("tok"));
    return store;
}
} // namespace

void TestPendingSecrets::forwardsToTheOpenedStore() {
    auto inner = storeWithToken();
    SecretStore *inside = inner.get();
    PendingSecretStore secrets(opened(std::move(inner)));
    QCOMPARE(secrets.get(AppRoot::kAccessToken), std::optional<QString>(QStringLiteral("tok")));
    QVERIFY(secrets.set(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(inside->get(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    QVERIFY(secrets.remove(AppRoot::kAccessToken));
    QVERIFY(!inside->get(AppRoot::kAccessToken));
    QVERIFY(secrets.clear());
    QVERIFY(!inside->get(QStringLiteral("k")));
}

void TestPendingSecrets::firstUseWaitsForTheOpening() {
    QPromise<std::unique_ptr<SecretStore>> promise;
    promise.start();
    PendingSecretStore secrets(promise.future());
    QVERIFY(!secrets.isOpen());
    // The keyring answers a little later, on another thread.
    std::thread keyring([&promise] {
        QThread::msleep(20);
        promise.addResult(storeWithToken());
        promise.finish();
    });
    const std::optional<QString> token = secrets.get(AppRoot::kAccessToken);
    keyring.join();
    QCOMPARE(token, std::optional<QString>(QStringLiteral("tok")));
    QVERIFY(secrets.isOpen());
}

void TestPendingSecrets::firstRouteOpensOnlyWithAStore_data() {
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("route");
    QTest::newRow("no store") << false << QStringLiteral("/login");
    QTest::newRow("store") << true << QStringLiteral("/home");
}

void TestPendingSecrets::firstRouteOpensOnlyWithAStore() {
    QFETCH(bool, store);
    QFETCH(QString, route);
    Preferences prefs;
    if (store)
        prefs.setString(QStringLiteral("storeId"), QStringLiteral("7"));
    PendingSecretStore secrets(opened(storeWithToken()));
    AppRoot root(prefs, secrets, {});
    root.start();
    QCOMPARE(root.navigator()->currentRoute(), route);
    QCOMPARE(secrets.isOpen(), store);
}

QTEST_MAIN(TestPendingSecrets)
#include "tst_pendingsecrets.moc"
