// Offline mode end to end: card orders taken while the backend is down reach it once each, in the
// order they were taken, once it is back; the sync queue ends empty.
#include "KioskDriver.h"
#include "models/Setting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

namespace {

// Taps the card tile until the terminal, paired a moment after the home screen, takes the sale.
bool startCardSale(KioskDriver &kiosk) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!kiosk.tap(KioskDriver::cartTile(u"ASSEMBLYPAYMENT"_s)))
            return false;
        if (kiosk.waitFor(u"dialog:EftposPaymentConfirmDialog"_s, 1500))
            return true;
        kiosk.waitGone(u"toast"_s, 3000);
    }
    return false;
}

// One take-away Zha Jiang Noodles paid by card, back to the home screen.
void cardOrder(KioskDriver &kiosk) {
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    ROAD_STEP(kiosk, startCardSale(kiosk), "card sale at the terminal");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
    ROAD_STEP(kiosk, kiosk.tap(u"orderComplete.back"_s), "done");
}

// The order uuid each offline order request carried, in the order they came.
QStringList syncedOrders(const QStringList &requests, const QString &prefix) {
    QStringList uuids;
    for (const QString &line : requests) {
        if (!line.startsWith(prefix))
            continue;
        const QJsonObject body = QJsonDocument::fromJson(line.mid(prefix.size()).toUtf8()).object();
        uuids << body[u"uuid"].toString();
    }
    return uuids;
}

} // namespace

class TestKioskOffline : public QObject {
    Q_OBJECT
private slots:
    void ordersReachTheBackendOnceInOrder();
    void localModeOrdersReachTheStation();
};

void TestKioskOffline::ordersReachTheBackendOnceInOrder() {
    KioskDriver kiosk(u"offline"_s);
    KioskDriver::Options options;
    options.printersOn9100 = true;
    options.terminalPort = 2011;
    options.preferences.insert(u"spiType"_s, u"LINKLY"_s);
    options.preferences.insert(u"eftPosAddress"_s, u"127.0.0.1"_s);
    // Offline mode, its queue sent every minute (the shortest the settings offer).
    Setting setting;
    setting.offlineMode = true;
    setting.dataSyncMode = DataSyncMode::ONE_MIN;
    options.preferences.insert(u"setting"_s, QString::fromUtf8(setting.toJson().toJson()));
    if (!kiosk.start(options)) {
        if (kiosk.why().contains(u"2011"_s))
            QSKIP(qPrintable(u"the card terminal's port is taken on this machine: "_s + kiosk.why()));
        QFAIL(qPrintable(kiosk.why()));
    }
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    // The menu loads on its first showing, while the line is still up.
    ROAD_STEP(kiosk, kiosk.tap(u"home.takeAway"_s), "first look at the menu");
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/menu"_s), "/menu");
    QVERIFY(QTest::qWaitFor([&] { return kiosk.names(u"menu.category:"_s).size() == 6; }, 8000));
    ROAD_STEP(kiosk, kiosk.tap(u"menu.back"_s), "back home");
    QVERIFY(kiosk.backendDown());
    const qsizetype reachedBefore = kiosk.backendRequests().size();
    for (int i = 0; i < 3; ++i) {
        cardOrder(kiosk);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(kiosk.backendRequests().size(), reachedBefore); // nothing got through while it was down
    const auto orders = kiosk.databaseRows(u"SELECT uuid FROM orders ORDER BY created_at, order_number"_s);
    QCOMPARE(orders.size(), 3);
    const auto pending = [&] {
        return kiosk.databaseRows(u"SELECT uuid FROM sync_jobs WHERE status = 0"_s).size();
    };
    // Each card order queues its order, its transaction and both their updates.
    e2e::RoadCheck queued;
    QStringList jobs;
    for (int i = 0; i < 3; ++i)
        jobs << u"ORDER/CREATE"_s << u"TRANSACTION/CREATE"_s << u"TRANSACTION/UPDATE"_s << u"ORDER/UPDATE"_s;
    queued.syncJobs(jobs);
    const QStringList differences = queued.differences(kiosk.evidence());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u"; "_s)));

    QVERIFY(kiosk.backendUp());
    // The next pass comes at most a minute later.
    QVERIFY2(QTest::qWaitFor([&] { return pending() == 0; }, 90000),
             qPrintable(u"sync jobs still pending: %1; kiosk log: %2"_s.arg(pending()).arg(
                 kiosk.kioskLog().right(1500))));
    const QString prefix = u"POST /store/"_s + KioskDriver::storeId() + u"/offline/order "_s;
    QStringList expected;
    for (const auto &row : orders)
        expected << row.value(u"uuid"_s);
    QCOMPARE(syncedOrders(kiosk.backendRequests(), prefix), expected);
    const auto failed = kiosk.databaseRows(u"SELECT uuid FROM sync_jobs WHERE status <> 1"_s);
    QVERIFY2(failed.isEmpty(), qPrintable(u"sync jobs not sent: %1"_s.arg(failed.size())));
}

// Local mode: each paid order goes to the station, which acknowledges and answers it; when the
// station drops the link in the middle of an order, that order is still paid and kept, and the
// next order reaches the station over the restored link.
void TestKioskOffline::localModeOrdersReachTheStation() {
    KioskDriver kiosk(u"localMode"_s);
    KioskDriver::Options options;
    options.printersOn9100 = true;
    options.terminalPort = 2011;
    options.stationLink = true;
    options.preferences.insert(u"spiType"_s, u"LINKLY"_s);
    options.preferences.insert(u"eftPosAddress"_s, u"127.0.0.1"_s);
    Setting setting;
    setting.offlineMode = true;
    setting.isLocalMode = true;
    options.preferences.insert(u"setting"_s, QString::fromUtf8(setting.toJson().toJson()));
    if (!kiosk.start(options)) {
        if (kiosk.why().contains(u"2011"_s))
            QSKIP(qPrintable(u"the card terminal's port is taken on this machine: "_s + kiosk.why()));
        QFAIL(qPrintable(kiosk.why()));
    }
    const auto ordersAtTheStation = [&] {
        QStringList uuids;
        for (const QString &line : kiosk.stationMessages()) {
            if (line.startsWith(u"order_created "_s))
                uuids << line.section(u' ', 2);
        }
        return uuids;
    };
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home");
    QVERIFY2(QTest::qWaitFor([&] { return kiosk.stationMessages().join(u'\n').contains(u"device_info"_s); },
                             10000),
             qPrintable(u"the kiosk never reached the station: "_s + kiosk.stationMessages().join(u", "_s)));
    cardOrder(kiosk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([&] { return ordersAtTheStation().size() == 1; }, 8000));

    // The station drops the link as the second order arrives.
    QVERIFY(kiosk.stationDropsNextOrder());
    cardOrder(kiosk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([&] { return ordersAtTheStation().size() == 2; }, 8000));
    // The link comes back by itself; the third order reaches the station over it.
    QVERIFY2(
        QTest::qWaitFor([&] { return kiosk.stationMessages().filter(u"device_info"_s).size() >= 2; }, 20000),
        qPrintable(u"the link did not come back: "_s + kiosk.stationMessages().join(u", "_s)));
    cardOrder(kiosk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([&] { return ordersAtTheStation().size() == 3; }, 8000));

    const auto orders =
        kiosk.databaseRows(u"SELECT uuid, payment_status AS paid FROM orders ORDER BY created_at"_s);
    QCOMPARE(orders.size(), 3);
    QStringList expected;
    for (const auto &row : orders)
        expected << row.value(u"uuid"_s);
    QCOMPARE(ordersAtTheStation(), expected);
    // The status is kept as its number: PAID is 3.
    const auto unpaid = kiosk.databaseRows(u"SELECT uuid FROM orders WHERE payment_status <> 3"_s);
    QVERIFY2(unpaid.isEmpty(), "an order the station dropped is not kept as paid");
    QCOMPARE(kiosk.printed(u"kitchen"_s).size(), 3);
}

QTEST_GUILESS_MAIN(TestKioskOffline)
#include "tst_kioskoffline.moc"
