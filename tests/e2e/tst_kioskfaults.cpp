// The real kiosk process meeting faults of its own: killed outright at each step of a paid order
// and started again, and the secrets it holds, which no log line or file it writes may carry.
#include "KioskDriver.h"
#include "utils/SecretStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using e2e::KioskDriver;

namespace {

const QString kWontonSoup = u"be917f7f-34a0-5640-8e94-ebc1b1041531"_s;
// The demo installation's own secrets (tools/demo): its account token, API key and document-store key.
const QString kAccessToken = u"demo-token-little-lantern"_s;
const QString kApiKey = u"DemoKey0000000000000000000000001"_s;
const QString kDocumentStoreKey = u"demo-document-store-key"_s;
// A card terminal's pairing keys, each a value no other text would hold.
const QString kTerminalEncKey = u"enc-7QXJ2W9PLM4R-terminal"_s;
const QString kTerminalHmacKey = u"hmac-K3VZ8N6TDY1B-terminal"_s;

// A Zha Jiang Noodles order ($15.90) placed through the wallet tile; the wallet's code shows.
void placeWalletOrder(KioskDriver &kiosk) {
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000) && kiosk.waitFor(u"home.takeAway"_s, 20000), "/home");
    takeAwayNoodlesToCart(kiosk);
    if (QTest::currentTestFailed())
        return;
    ROAD_STEP(kiosk, kiosk.tap(KioskDriver::cartTile(u"CHINAPAY"_s)), "wallet tile");
}

// The customer's phone pays the code the kiosk shows.
bool payTheShownCode(KioskDriver &kiosk) {
    std::optional<e2e::ShownItem> code;
    if (!QTest::qWaitFor([&] { return (code = kiosk.find(u"qrCodePay.qr"_s)) && !code->text.isEmpty(); },
                         8000))
        return false;
    return kiosk.payByPhone(code->text);
}

enum class KillAt { Created, TransactionStored, Paid, Printed, Synced };

} // namespace

Q_DECLARE_METATYPE(KillAt)

class TestKioskFaults : public QObject {
    Q_OBJECT
private slots:
    void killedAtEachStepOfAPaidOrder_data();
    void killedAtEachStepOfAPaidOrder();
    void noSecretInAnyLogOrFile();
};

void TestKioskFaults::killedAtEachStepOfAPaidOrder_data() {
    QTest::addColumn<KillAt>("killAt");
    QTest::newRow("order created") << KillAt::Created;
    QTest::newRow("transaction stored") << KillAt::TransactionStored;
    QTest::newRow("paid") << KillAt::Paid;
    QTest::newRow("printed") << KillAt::Printed;
    QTest::newRow("synced") << KillAt::Synced;
}

// Power lost at one step of a paid order, then the kiosk starts again: the order is there once,
// sent once, and no second charge is started.
void TestKioskFaults::killedAtEachStepOfAPaidOrder() {
    QFETCH(KillAt, killAt);
    KioskDriver kiosk(u"killed-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    KioskDriver::Options options;
    options.printersOn9100 = true;
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    placeWalletOrder(kiosk);
    if (QTest::currentTestFailed())
        return;
    const auto rows = [&](const QString &table) {
        return kiosk.databaseRows(u"SELECT uuid FROM "_s + table).size();
    };
    bool paid = false;
    switch (killAt) {
    case KillAt::Created:
        QVERIFY(QTest::qWaitFor([&] { return rows(u"orders"_s) > 0; }, 8000));
        break;
    case KillAt::TransactionStored:
        QVERIFY(QTest::qWaitFor([&] { return rows(u"transactions"_s) > 0; }, 8000));
        break;
    case KillAt::Paid:
        QVERIFY(payTheShownCode(kiosk));
        paid = true;
        break;
    case KillAt::Printed:
        QVERIFY(payTheShownCode(kiosk));
        paid = true;
        QVERIFY(QTest::qWaitFor([&] { return !kiosk.printed(u"receipt"_s).isEmpty(); }, 10000));
        break;
    case KillAt::Synced:
        QVERIFY(payTheShownCode(kiosk));
        paid = true;
        ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
        break;
    }
    QVERIFY(kiosk.killKiosk());
    const QStringList before = kiosk.backendRequests();
    QVERIFY2(kiosk.restartKiosk(), qPrintable(kiosk.why()));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/home"_s, 20000), "/home after the restart");
    // Whatever the restarted kiosk would send again, it sends soon after its start.
    [[maybe_unused]] const bool busy =
        QTest::qWaitFor([&] { return kiosk.backendRequests().size() > before.size() + 20; }, 3000);

    const e2e::RoadEvidence e = kiosk.evidence();
    e2e::RoadCheck check;
    check.orders(1).totalCents(1590).requests(u"POST /store/v2/"_s + kiosk.storeId() + u"/order"_s, 1);
    if (paid)
        check.paid(true);
    QStringList differences = check.differences(e);
    const QString startCharge = u"POST /store/v2/"_s + kiosk.storeId() + u"/transaction "_s;
    const qsizetype charges =
        std::count_if(e.backendRequests.cbegin(), e.backendRequests.cend(),
                      [&](const QString &line) { return line.startsWith(startCharge); });
    // Killed as the order was created, the charge may not have started yet; never twice.
    if (charges > 1 || (killAt != KillAt::Created && charges != 1))
        differences << u"charges started: expected %1, got %2"_s
                           .arg(killAt == KillAt::Created ? u"at most 1"_s : u"1"_s)
                           .arg(charges);
    // Nothing twice: one transaction row at most, each sync job once, each document printed once.
    if (e.transactionRows.size() > 1)
        differences << u"transactions in the database: expected at most 1, got %1"_s.arg(
            e.transactionRows.size());
    if (e.receipts.size() > 1 || e.kitchenTickets.size() > 1)
        differences << u"printed after the restart again: %1 receipts, %2 kitchen tickets"_s
                           .arg(e.receipts.size())
                           .arg(e.kitchenTickets.size());
    QStringList jobs;
    for (const auto &row : e.syncJobRows)
        jobs << row.value(u"type"_s) + u'/' + row.value(u"action"_s);
    if (jobs.removeDuplicates() > 0)
        differences << u"a sync job queued twice"_s;
    QVERIFY2(differences.isEmpty(),
             qPrintable(differences.join(u"; "_s) + u"\nkiosk log: "_s + kiosk.kioskLog().right(2000)));
}

// Every secret set to a recognisable value, an order paid, then nothing the kiosk logged or wrote
// outside its secret store holds one; its folders and files are its user's alone.
void TestKioskFaults::noSecretInAnyLogOrFile() {
    KioskDriver kiosk(u"secrets"_s);
    KioskDriver::Options options;
    options.printersOn9100 = true;
    // A debug build logs every category of its own, debug included.
    options.prepare = [](const QString &appSupport) {
        FileSecretStore secrets(appSupport + u"/secrets.json"_s);
        secrets.load();
        secrets.set(u"secrets"_s,
                    u"{\"encKey\":\"%1\",\"hmacKey\":\"%2\"}"_s.arg(kTerminalEncKey, kTerminalHmacKey));
    };
    QVERIFY2(kiosk.start(options), qPrintable(kiosk.why()));
    placeWalletOrder(kiosk);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(payTheShownCode(kiosk));
    ROAD_STEP(kiosk, kiosk.waitRoute(u"/order_complete"_s, 15000), "/order_complete");
    QVERIFY(QTest::qWaitFor([&] { return !kiosk.printed(u"receipt"_s).isEmpty(); }, 8000));
    kiosk.stop();

    const QStringList secrets{kAccessToken, kApiKey, kDocumentStoreKey, kTerminalEncKey, kTerminalHmacKey};
    const QString appSupport = kiosk.home() + u"/data/Vornex/vornex"_s;
    QStringList found;
    const QStringList logLines = kiosk.kioskLog().split(u'\n');
    QVERIFY2(logLines.size() > 10,
             qPrintable(u"the kiosk logged %1 lines, the scan would prove nothing: "_s.arg(logLines.size()) +
                        kiosk.kioskLog().right(600)));
    for (const QString &line : logLines) {
        for (const QString &secret : secrets) {
            if (line.contains(secret))
                found << u"log line: "_s + line;
        }
    }
    const QStringList files = kiosk.kioskFiles();
    // The scan covers at least the preferences and the database the road wrote.
    QVERIFY2(files.contains(appSupport + u"/preferences.json"_s), qPrintable(files.join(u", "_s)));
    QVERIFY2(
        std::any_of(files.cbegin(), files.cend(), [](const QString &f) { return f.endsWith(u".sqlite"_s); }),
        qPrintable(files.join(u", "_s)));
    for (const QString &path : files) {
        if (path == appSupport + u"/secrets.json"_s)
            continue; // the secret store itself
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << u"unreadable file: "_s + path;
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const QString &secret : secrets) {
            if (bytes.contains(secret.toUtf8()))
                found << u"file %1 holds \"%2\""_s.arg(path, secret);
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));

    // The kiosk's folder is 0700; its settings, secrets and database files 0600.
    QStringList modes;
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    if (mode(appSupport) != 0700)
        modes << u"%1: %2"_s.arg(appSupport).arg(mode(appSupport), 0, 8);
    for (const QString &path : files) {
        const bool kioskData = path.startsWith(appSupport) || path.contains(u"/Documents/"_s);
        if (kioskData && (mode(path) & 077) != 0)
            modes << u"%1: %2"_s.arg(path).arg(mode(path), 0, 8);
    }
    QVERIFY2(modes.isEmpty(), qPrintable(u"open to others: "_s + modes.join(u", "_s)));
}

QTEST_GUILESS_MAIN(TestKioskFaults)
#include "tst_kioskfaults.moc"
