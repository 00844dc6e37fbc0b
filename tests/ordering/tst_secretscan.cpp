/*
 * Takes an order from the cart to the order-complete page with five recognisable secrets
 * configured, then searches the captured log and the files under the rig's folder for them. A
 * message handler installed before the first row collects log lines into a shared list behind a
 * mutex. road() empties that list, drives one payment method online or offline, and scans a copy
 * of what was logged. The files are read while the rig is still alive, and their permission bits
 * are checked in the same pass.
 */
#include "OrderingRig.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QTest>

using namespace ordering;

namespace {

// Every secret the kiosk holds during an order, each a value no other text would contain.
const QString kAccessToken = QStringLiteral("tok-Q7RHZK2M-access");
const QString kApiKey = QStringLiteral("SexhwjZinYtjW6QVEA0KE9QXQA7Y5M1O");
const QString kPyngPassword = QStringLiteral("pw-B6TJLC4S-pyng");
const QString kHuepaySecret = QStringLiteral("sk-F9GMDY5R-huepay");
const QString kHuepayAccess = QStringLiteral("ac-K2VQWE7U-huepay");

// Guards g_log: Qt calls the message handler on whichever thread logs, while road() clears and
// copies the list on the test thread.
QMutex g_logMutex;
QStringList g_log;
// The handler in place before recordLine. Warnings and worse are passed on to it, and
// cleanupTestCase() puts it back.
QtMessageHandler g_previous = nullptr;

// Every line any category logs, debug included, as the kiosk's log would hold it. The HTTP
// server library is the fake backend's, which prints the headers it received.
void recordLine(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // qstrcmp() accepts a null category and treats it as different from a real name, so a message
    // without a category is still recorded.
    if (qstrcmp(context.category, "qt.httpserver") != 0) {
        QMutexLocker lock(&g_logMutex);
        // The category goes in front: category "a" with message "b" is stored as "a b". The search
        // therefore covers both parts.
        g_log << QString::fromLatin1(context.category ? context.category : "") + u' ' + message;
    }
    // Debug and info lines are recorded but not echoed, which keeps the widened debug output out
    // of the test's own. The lock's scope has ended here, so the mutex is not held while the
    // earlier handler writes.
    if (g_previous && type != QtDebugMsg && type != QtInfoMsg)
        g_previous(type, context, message);
}

} // namespace

// The road of a paid order with every secret set: no secret reaches a log line or any file the
// kiosk wrote, and those files are the kiosk user's alone.
class TestSecretScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void road_data();
    void road();
};

void TestSecretScan::initTestCase() {
    // Turns on debug lines that a category may have off by default, so that the scan covers them
    // too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    g_previous = qInstallMessageHandler(recordLine);
}

void TestSecretScan::cleanupTestCase() {
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
}

void TestSecretScan::road_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<bool>("offline");
    // Two modes times three methods give six rows, with names such as "qr wallet offline".
    for (const bool offline : {false, true}) {
        const char *mode = offline ? " offline" : " online";
        QTest::newRow(QByteArray("card terminal").append(mode).constData())
            << PaymentMethod::ASSEMBLYPAYMENT << offline;
        QTest::newRow(QByteArray("qr wallet").append(mode).constData()) << PaymentMethod::MPAY << offline;
        QTest::newRow(QByteArray("pay later").append(mode).constData())
            << PaymentMethod::PAYONDELIVERY << offline;
    }
}

void TestSecretScan::road() {
    QFETCH(PaymentMethod, method);
    QFETCH(bool, offline);
    {
        // The rows share one list, so a line left from an earlier row would count against this
        // one. The inner scope frees the mutex before the rig starts to log, because recordLine
        // takes the same non-recursive mutex and would block.
        QMutexLocker lock(&g_logMutex);
        g_log.clear();
    }
    OrderingRig rig;
    // Set after the rig is built, because the base address comes from the rig's own backend.
    Constants::setEnvironment({{QStringLiteral("APIRUI"), rig.backend.baseUrl()},
                               {QStringLiteral("WHERE_AM_I"), QStringLiteral("dev")},
                               {QStringLiteral("APIKEY"), kApiKey}});
    QVERIFY(rig.secrets.set(QStringLiteral("accessToken"), kAccessToken));
    PyngStoreConfig pyng;
    pyng.username = QStringLiteral("store-user");
    pyng.password = kPyngPassword;
    pyng.siteId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    rig.app.store->pyngStoreConfig = pyng;
    HuepayStoreConfig huepay;
    huepay.merchantId = QStringLiteral("m-1");
    huepay.accessCode = kHuepayAccess;
    huepay.secretKey = kHuepaySecret;
    rig.app.store->huepayStoreConfig = huepay;
    // The preference file is placed in the rig's folder so that the walk at the end reaches it.
    const QString prefsPath = rig.dir + QStringLiteral("/prefs.json");
    Preferences prefs(prefsPath);
    QVERIFY(prefs.setString(QStringLiteral("storeId"), kStore));

    // Set before the pages and the cart are used, so that the order runs in the row's mode from
    // its first step.
    rig.setOffline(offline);
    rig.app.number = 7;
    rig.app.settings.table = table(QStringLiteral("t-1"), QStringLiteral("A1"), 1);
    rig.ui.navigator().pushNamed(QStringLiteral("/menu"));
    rig.ui.navigator().pushNamed(QStringLiteral("/cart"));
    rig.cart->addToCart({chosen(QStringLiteral("size"), 200)}, product(QStringLiteral("laksa"), 1650),
                        QStringLiteral("extra chilli"), [] {});
    rig.cart->updatePaymentMethod(method);
    runTask(rig.cart->createOrder());
    // Pay later matches neither branch: createOrder() alone takes it to the pay handlers.
    if (method == PaymentMethod::ASSEMBLYPAYMENT) {
        QVERIFY(rig.waitForDialog(QStringLiteral("EftposPaymentConfirmDialog")));
        const auto dialog = rig.ui.lastDialog(QStringLiteral("EftposPaymentConfirmDialog"));
        // The id is read from the dialog's own arguments, so the approval names the transaction
        // that createOrder() opened.
        runTask(rig.cart->handleSpiOrderPay(dialog.arguments.value("transactionId").toString(), method,
                                            QStringLiteral("APPROVED")));
        QVERIFY(rig.ui.closeDialog(QStringLiteral("EftposPaymentConfirmDialog")));
    } else if (method == PaymentMethod::MPAY) {
        QVERIFY(rig.waitForDialog(QStringLiteral("QrCodePayDialog")));
        const auto dialog = rig.ui.lastDialog(QStringLiteral("QrCodePayDialog"));
        // Here the dialog closes before the payment is reported, the reverse of the card branch.
        // The local copy keeps its arguments readable after the close.
        QVERIFY(rig.ui.closeDialog(QStringLiteral("QrCodePayDialog")));
        runTask(rig.cart->handleQrcodePay(dialog.arguments.value("transactionId").toString()));
    }
    // The pay handlers may finish after the tasks above return, so the route is read behind this
    // wait.
    QVERIFY(rig.waitForPayHandlers(1));
    const RouteInfo *top = rig.ui.navigator().top();
    QVERIFY(top);
    QCOMPARE(top->name, CartState::kOrderCompleteRoute);
    // The token did go out, so the scan below looks where it could have gone.
    QVERIFY(!rig.backend.requests().isEmpty() || offline);

    const QStringList secrets{kAccessToken, kApiKey, kPyngPassword, kHuepaySecret, kHuepayAccess};
    QStringList log;
    {
        QMutexLocker lock(&g_logMutex);
        log = g_log;
    }
    // An empty list would pass the search below and prove nothing.
    QVERIFY(!log.isEmpty());
    for (const QString &line : std::as_const(log)) {
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("logged: ") + line));
    }

    // Every file under the kiosk's folder: the database and its journal, the preference file.
    int files = 0;
    // Without QDir::Hidden the walk would leave out names that start with a dot.
    QDirIterator it(rig.dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QString &secret : secrets) {
            // Searches for the UTF-8 bytes first, then for the UTF-16 code units in the machine's
            // byte order. size() * 2 is the length in bytes: the 19 characters of kAccessToken
            // give a 38-byte pattern.
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(path));
            QVERIFY2(!bytes.contains(
                         QByteArray(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2)),
                     qPrintable(path));
        }
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The group and other bits must be clear: mode 0600 passes, while 0640 fails on ReadGroup.
        QVERIFY2(!(QFileInfo(path).permissions() & others), qPrintable(path));
        ++files;
    }
    QVERIFY(QFileInfo::exists(prefsPath));
    // The preference file and at least one more must have been read, so a nearly empty folder
    // cannot pass.
    QVERIFY(files >= 2);
    // The same mask for the folder itself: 0700 passes and 0750 fails.
    const QFileDevice::Permissions dirOthers =
        QFileInfo(rig.dir).permissions() &
        (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
         QFileDevice::WriteOther | QFileDevice::ExeOther);
    QCOMPARE(dirOthers, QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(TestSecretScan)
#include "tst_secretscan.moc"
