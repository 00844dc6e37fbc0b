/*
 * Submits one-line carts and checks how each payment method is handed to its provider: the
 * transaction request, the terminal call, the dialog and the stored row. Most tests stop while the
 * dialog is open, so the row is still INITIATED and no completion has run. Scripted backend
 * replies and provider states on the rig steer each case, including providers that are not ready,
 * replies without the needed keys, and failures. Ids tie the parts together: the dialog, the
 * provider and the row have to name the same transaction.
 */
#include "OrderingRig.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

using namespace ordering;

namespace {
const QString kTxPath = storePath("v2", QStringLiteral("transaction"));

// Puts one line of `total` cents in the cart and submits it with `method`.
void submit(OrderingRig &rig, PaymentMethod method, qint64 total = 1000) {
    rig.cart->addToCart({}, product(QStringLiteral("p-1"), total));
    rig.cart->updatePaymentMethod(method);
    // This waits for createOrder alone. Callers still have to wait for the dialog or for the pay
    // handler before they check anything.
    runTask(rig.cart->createOrder());
}

// Offline tests need this because the order then has an id made on the kiosk instead of
// kBackendOrder. It returns empty text when the cart holds no order.
QString orderUuid(OrderingRig &rig) {
    return rig.cart->order() ? rig.cart->order()->uuid : QString();
}

// The order is posted to another path, so filtering by path leaves just the transaction posts to
// count.
QList<RecordedRequest> txRequests(OrderingRig &rig) {
    return rig.requests("POST", kTxPath);
}

// The user name is the part that varies, so a recorded direct call shows which configuration it
// was made with.
PyngStoreConfig pyngConfig(const QString &user) {
    PyngStoreConfig config;
    config.username = user;
    config.password = QStringLiteral("Pw0123456789abcdef0123456789abcd");
    config.siteId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    return config;
}

// The address comes from the rig's own backend, so the rig must exist before this is called. The
// three sandbox values go in together or not at all.
void setEnvironment(OrderingRig &rig, const QString &whereAmI, bool sandbox = false) {
    QHash<QString, QString> env{
        {QStringLiteral("APIRUI"), rig.backend.baseUrl()},
        {QStringLiteral("WHERE_AM_I"), whereAmI},
        {QStringLiteral("APIKEY"), QStringLiteral("Hx7pLm2QvB9tRc4NwZ8kYd3GsF6jTa1E")}};
    if (sandbox) {
        env.insert(QStringLiteral("PYNG_SANDBOX_USERNAME"), QStringLiteral("sandbox-user"));
        env.insert(QStringLiteral("PYNG_SANDBOX_PASSWORD"),
                   QStringLiteral("Sb0123456789abcdef0123456789abcd"));
        env.insert(QStringLiteral("PYNG_SANDBOX_SITE_ID"),
                   QStringLiteral("0b9c7e3a-2f4d-4c1b-9a8e-6d5c4b3a2f1e"));
    }
    Constants::setEnvironment(env);
}
} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. Every row builds its
// own rig, so provider states, replies and stored rows do not carry over.
class TestPayDispatch : public QObject {
    Q_OBJECT
private slots:
    void amountSplit_data();
    void amountSplit();
    void offlineCardUsesTheLocalId();
    void notReadyProvidersCreateNoTransaction_data();
    void notReadyProvidersCreateNoTransaction();
    void qrPayloadKeys_data();
    void qrPayloadKeys();
    void missingQrPayloadFails();
    void offlineQrKeepsTheGeneratedId();
    void pyngConfiguration_data();
    void pyngConfiguration();
    void huepayPayAddress_data();
    void huepayPayAddress();
    void backendFailureDismissesTheOverlay_data();
    void backendFailureDismissesTheOverlay();
};

// One payment has up to four amounts that may differ: what the dialog shows, what the backend is
// asked for, what the terminal charges and what the row stores. In all rows the backend is asked
// for the plain total, without surcharge or fee.
void TestPayDispatch::amountSplit_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("surchargeType"); // the card or ANZ row, empty for none
    QTest::addColumn<qint64>("surchargeValue");
    QTest::addColumn<qint64>("tradeFee"); // the Windcave reply's, -1 for none
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<qint64>("dialogAmount");
    QTest::addColumn<qint64>("requestAmount");
    QTest::addColumn<double>("terminalAmount"); // -1: no terminal call
    QTest::addColumn<qint64>("rowAmount");
    QTest::addColumn<qint64>("rowSurcharge"); // -1: none
    QTest::addColumn<qint64>("rowTradeFee");  // -1: none
    QTest::addColumn<PaymentMethod>("rowMethod");

    const auto card = PaymentMethod::ASSEMBLYPAYMENT;
    // A percentage value counts hundredths of a percent: 1999 * 150 / 10000 = 29.985, cut to 29
    // rather than rounded to 30. Dialog, terminal and row then use 1999 + 29 = 2028, while the
    // request keeps 1999.
    QTest::newRow("card percentage truncates")
        << card << 1999LL << "PERCENTAGE" << 150LL << -1LL << "EftposPaymentConfirmDialog" << 2028LL << 1999LL
        << 2028.0 << 2028LL << 29LL << -1LL << card;
    // A UNIT value is a flat number of cents: 1000 + 50 = 1050.
    QTest::newRow("card unit") << card << 1000LL << "UNIT" << 50LL << -1LL << "EftposPaymentConfirmDialog"
                               << 1050LL << 1000LL << 1050.0 << 1050LL << 50LL << -1LL << card;
    // Without a surcharge row the stored surcharge is absent, not zero; -1 stands for that in the
    // columns.
    QTest::newRow("card without surcharge")
        << card << 1000LL << "" << 0LL << -1LL << "EftposPaymentConfirmDialog" << 1000LL << 1000LL << 1000.0
        << 1000LL << -1LL << -1LL << card;
    const auto anz = PaymentMethod::ANZPOS;
    // For ANZ the surcharge is not added to any amount. The terminal is asked for 1000, and the 50
    // goes into the row's trade fee instead of its surcharge. The row's method is stored as CARD,
    // not ANZPOS.
    QTest::newRow("anz unit") << anz << 1000LL << "UNIT" << 50LL << -1LL << "AnzTransactionDialog" << 1000LL
                              << 1000LL << 1000.0 << 1000LL << -1LL << 50LL << PaymentMethod::CARD;
    // The same truncation as for the card gives 29, but the charged amount stays at 1999.
    QTest::newRow("anz percentage") << anz << 1999LL << "PERCENTAGE" << 150LL << -1LL
                                    << "AnzTransactionDialog" << 1999LL << 1999LL << 1999.0 << 1999LL << -1LL
                                    << 29LL << PaymentMethod::CARD;
    // A type that is neither UNIT nor PERCENTAGE gives a fee of 0, which is stored as a value.
    // That differs from the -1 of the other methods, where no fee is stored.
    QTest::newRow("anz unknown row type")
        << anz << 1000LL << "FIXED" << 50LL << -1LL << "AnzTransactionDialog" << 1000LL << 1000LL << 1000.0
        << 1000LL << -1LL << 0LL << PaymentMethod::CARD;
    const auto windcave = PaymentMethod::WINDCAVE;
    // The fee comes from the backend's reply, so it cannot be part of the request. It is added
    // afterwards, 1000 + 35 = 1035, and stored as the row's surcharge, not as its trade fee.
    QTest::newRow("windcave trade fee") << windcave << 1000LL << "" << 0LL << 35LL << "WindcavePaymentDialog"
                                        << 1035LL << 1000LL << -1.0 << 1035LL << 35LL << -1LL << windcave;
    QTest::newRow("windcave without fee")
        << windcave << 1000LL << "" << 0LL << -1LL << "WindcavePaymentDialog" << 1000LL << 1000LL << -1.0
        << 1000LL << -1LL << -1LL << windcave;
    const auto linkly = PaymentMethod::LINKLYCLOUD;
    QTest::newRow("linkly cloud") << linkly << 1000LL << "" << 0LL << -1LL << "LinklyCloudTXDialog" << 1000LL
                                  << 1000LL << 1000.0 << 1000LL << -1LL << -1LL << linkly;
    const auto superpay = PaymentMethod::SUPERPAY;
    // The -1 in the dialog column skips the amount check for this dialog.
    QTest::newRow("qr wallet") << superpay << 1000LL << "" << 0LL << -1LL << "QrCodePayDialog" << -1LL
                               << 1000LL << -1.0 << 1000LL << -1LL << -1LL << superpay;
}

void TestPayDispatch::amountSplit() {
    QFETCH(PaymentMethod, method);
    QFETCH(qint64, total);
    QFETCH(QString, surchargeType);
    QFETCH(qint64, surchargeValue);
    QFETCH(qint64, tradeFee);
    QFETCH(QString, dialog);
    QFETCH(qint64, dialogAmount);
    QFETCH(double, terminalAmount);
    QFETCH(qint64, rowSurcharge);
    QFETCH(qint64, rowTradeFee);

    OrderingRig rig;
    // The two surcharges are separate settings with different types. The card's type is an enum,
    // so any text but UNIT becomes PERCENTAGE here; the ANZ type is plain text, which is what lets
    // the FIXED row through.
    if (!surchargeType.isEmpty() && method == PaymentMethod::ASSEMBLYPAYMENT) {
        AssemblyPaySurcharge row;
        row.type =
            surchargeType == QLatin1String("UNIT") ? CardSurchargeType::UNIT : CardSurchargeType::PERCENTAGE;
        row.value = surchargeValue;
        row.cardType = CardType::CREDIT;
        rig.app.cardSurcharge = row;
    } else if (!surchargeType.isEmpty()) {
        rig.app.anzSurcharge = AnzPosSurcharge{QStringLiteral("CREDIT"), surchargeType, surchargeValue};
    }
    QJsonObject reply{{"transactionId", kBackendTx}, {"qrCode", "qr-1"}};
    // The key is left out for -1 rather than sent as 0, so the rows without a fee cover a reply
    // that lacks it.
    if (tradeFee >= 0)
        reply.insert(QStringLiteral("tradeFee"), tradeFee);
    rig.backend.on("POST", kTxPath, FakeReply::json(reply));
    submit(rig, method, total);
    // The dialog can open after createOrder has returned, so it is awaited. By then the loading
    // overlay must be gone, or it would cover the dialog.
    QVERIFY(rig.waitForDialog(dialog));
    QVERIFY(!rig.ui.loading);

    const RecordingUiServices::OpenedDialog opened = rig.ui.lastDialog(dialog);
    // A payment is under way at this point, so the customer must not be able to dismiss the
    // dialog.
    QVERIFY(!opened.dismissible);
    QCOMPARE(opened.arguments.value("transactionId").toString(), kBackendTx);
    if (dialogAmount >= 0)
        QCOMPARE(opened.arguments.value("amount").toLongLong(), dialogAmount);
    // The ANZ dialog gets the fee as a separate argument, because its amount does not include it.
    if (method == PaymentMethod::ANZPOS)
        QCOMPARE(opened.arguments.value("surcharge").toLongLong(), rowTradeFee);

    const QList<RecordedRequest> requests = txRequests(rig);
    QCOMPARE(requests.size(), 1);
    const QJsonObject body = requests.first().json();
    // QTEST reads the expected value from the named column itself, which is why requestAmount,
    // rowAmount and rowMethod are not fetched above.
    QTEST(body.value("amount").toInteger(), "requestAmount");
    QCOMPARE(body.value("orderId").toString(), kBackendOrder);
    QCOMPARE(body.value("currency").toString(), QStringLiteral("AUD"));
    QCOMPARE(body.value("device").toString(), QStringLiteral("VORNEX"));
    // Key order is checked on the raw body, since a parsed QJsonObject sorts its keys and would
    // hide the order that was sent.
    QCOMPARE(topLevelKeys(requests.first().body).mid(0, 6),
             (QStringList{"storeId", "paymentMethod", "orderId", "currency", "amount", "device"}));

    // Brings the three terminals' records into one list of doubles, the type ANZ uses. An empty
    // list means that no terminal was asked, which is what Windcave and the wallet expect.
    QList<double> asked;
    // The check for an empty list lets a missing purchase fail in the comparison below instead of
    // crashing in first().
    if (method == PaymentMethod::ASSEMBLYPAYMENT && !rig.spi.purchases.isEmpty())
        asked << double(rig.spi.purchases.first().second);
    if (method == PaymentMethod::ANZPOS)
        asked = rig.anz.charges;
    if (method == PaymentMethod::LINKLYCLOUD)
        for (qint64 amount : rig.linkly.purchases)
            asked << double(amount);
    QCOMPARE(asked, terminalAmount < 0 ? QList<double>{} : QList<double>{terminalAmount});
    if (method == PaymentMethod::ASSEMBLYPAYMENT)
        QCOMPARE(rig.spi.purchases.first().first, kBackendTx);
    // Windcave is started with the transaction id and not with an amount, so the id and the
    // transaction it holds are checked instead.
    if (method == PaymentMethod::WINDCAVE) {
        QCOMPARE(rig.windcave.started, QStringList{kBackendTx});
        QCOMPARE(rig.windcave.transaction()->status, std::optional(TransactionStatus::INITIATED));
        QCOMPARE(body.value("cardType").toString(), QStringLiteral("DEBIT"));
        QCOMPARE(body.value("stationId").toString(), QStringLiteral("st-1"));
    }
    // The session id sent to the backend must be the one the Linkly side uses, so that both refer
    // to the same session.
    if (method == PaymentMethod::LINKLYCLOUD) {
        QCOMPARE(body.value("sessionId").toString(), rig.linkly.sessionId());
        QCOMPARE(rig.linkly.transactionId(), kBackendTx);
    }

    const QList<Transaction> rows = rig.transactions(kBackendOrder);
    QCOMPARE(rows.size(), 1);
    const Transaction &row = rows.first();
    QCOMPARE(row.uuid, std::optional(kBackendTx));
    QTEST(row.amount.value_or(-1), "rowAmount");
    // Falling back to -1 keeps an absent value apart from a stored 0, which the ANZ row with the
    // unknown type depends on.
    QCOMPARE(row.surcharge.value_or(-1), rowSurcharge);
    QCOMPARE(row.tradeFee.value_or(-1), rowTradeFee);
    QTEST(row.method.value_or(PaymentMethod::UNKNOWN), "rowMethod");
    QCOMPARE(row.status, std::optional(TransactionStatus::INITIATED));
    // Online the backend already knows the order and the transaction, so nothing may be queued to
    // be sent again.
    QVERIFY(rig.db.getPendingSyncJobs().isEmpty());
}

// With no backend to assign an id, the kiosk makes one. The terminal's reference, the dialog and
// the row must share it, or the result could not be matched to the payment.
void TestPayDispatch::offlineCardUsesTheLocalId() {
    OrderingRig rig;
    rig.setOffline(true);
    submit(rig, PaymentMethod::ASSEMBLYPAYMENT);
    QVERIFY(rig.waitForDialog(QStringLiteral("EftposPaymentConfirmDialog")));
    QVERIFY(rig.backend.requests().isEmpty());
    const QString reference = rig.spi.purchases.first().first;
    // Text that is not a UUID parses to a null one, whose version is not Random, so this also
    // checks the format.
    QCOMPARE(QUuid::fromString(reference).version(), QUuid::Random);
    QCOMPARE(rig.ui.lastDialog(QStringLiteral("EftposPaymentConfirmDialog"))
                 .arguments.value("transactionId")
                 .toString(),
             reference);
    QCOMPARE(rig.transactions(orderUuid(rig)).first().uuid, std::optional(reference));
    // The payment is still open, so just the two CREATE jobs exist; the updates belong to the
    // completion.
    QStringList jobs;
    for (const SyncJobDB &job : rig.db.getPendingSyncJobs())
        jobs << EnumText<SyncJobType>::name(job.type) + u'/' + EnumText<SyncJobAction>::name(job.action);
    QCOMPARE(jobs, (QStringList{"ORDER/CREATE", "TRANSACTION/CREATE"}));
}

// Exactly one of toast and page is filled in each row, and that decides which way the test goes.
void TestPayDispatch::notReadyProvidersCreateNoTransaction_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("page"); // the message of PaymentUnavailablePage, or empty
    QTest::newRow("card terminal unpaired")
        << PaymentMethod::ASSEMBLYPAYMENT << "EFTPOS Connection is not ready!"
        << "";
    QTest::newRow("anz logged out") << PaymentMethod::ANZPOS << ""
                                    << "ANZ terminal is not ready. Please contact the counter for assistance";
    QTest::newRow("windcave without station")
        << PaymentMethod::WINDCAVE << "Please Configure Station Id in EFTPOS Setting"
        << "";
    QTest::newRow("linkly cloud unpaired")
        << PaymentMethod::LINKLYCLOUD << ""
        << "LinklyCloud is not paired. Please contact the counter for assistance";
}

void TestPayDispatch::notReadyProvidersCreateNoTransaction() {
    QFETCH(PaymentMethod, method);
    QFETCH(QString, toast);
    QFETCH(QString, page);
    OrderingRig rig;
    // All four providers are made unready in every row, so the message shows which of them the
    // chosen method asked.
    rig.spi.setStatus(payspi::SpiStatus::UNPAIRED);
    rig.anz.setConnectionStatus(AnzState::ANZConnectionStatus::loggedOut);
    rig.windcave.setStationId(QString());
    rig.linkly.paired = false;
    submit(rig, method);
    if (page.isEmpty()) {
        QVERIFY(rig.waitForPayHandlers(1));
        QCOMPARE(rig.ui.toastTexts(), QStringList{toast});
    } else {
        // The pay handler stays pending while the page is open, so the page is closed before the
        // handler is awaited. With a toast there is nothing to close.
        QVERIFY(rig.waitForDialog(QStringLiteral("PaymentUnavailablePage")));
        QCOMPARE(
            rig.ui.lastDialog(QStringLiteral("PaymentUnavailablePage")).arguments.value("message").toString(),
            page);
        QVERIFY(!rig.ui.lastDialog(QStringLiteral("PaymentUnavailablePage")).dismissible);
        QVERIFY(rig.ui.closeDialog(QStringLiteral("PaymentUnavailablePage")));
        QVERIFY(rig.waitForPayHandlers(1));
    }
    QVERIFY(!rig.ui.loading);
    // Readiness must be checked before the transaction is created. Otherwise the backend and the
    // database would keep a transaction that no terminal works on.
    QVERIFY(txRequests(rig).isEmpty());
    QVERIFY(rig.transactions(kBackendOrder).isEmpty());
    QVERIFY(rig.spi.purchases.isEmpty() && rig.anz.charges.isEmpty() && rig.linkly.purchases.isEmpty());
    QVERIFY(rig.cart->order()); // the order stays for another try
}

void TestPayDispatch::qrPayloadKeys_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<QString>("payload");
    QTest::newRow("chinapay") << PaymentMethod::CHINAPAY << "from-payUrl";
    QTest::newRow("omipay") << PaymentMethod::OMIPAY << "from-payUrl";
    QTest::newRow("mpay") << PaymentMethod::MPAY << "from-payload";
    QTest::newRow("superpay") << PaymentMethod::SUPERPAY << "from-qrCode";
}

// The reply holds all three keys with different texts, so a method that reads the wrong key shows
// the wrong payload instead of failing by luck.
void TestPayDispatch::qrPayloadKeys() {
    QFETCH(PaymentMethod, method);
    OrderingRig rig;
    rig.backend.on("POST", kTxPath,
                   FakeReply::json({{"transactionId", kBackendTx},
                                    {"payUrl", "from-payUrl"},
                                    {"payload", "from-payload"},
                                    {"qrCode", "from-qrCode"}}));
    submit(rig, method);
    QVERIFY(rig.waitForDialog(QStringLiteral("QrCodePayDialog")));
    const auto dialog = rig.ui.lastDialog(QStringLiteral("QrCodePayDialog"));
    QTEST(dialog.arguments.value("payload").toString(), "payload");
    QCOMPARE(dialog.arguments.value("transactionId").toString(), kBackendTx);
    QCOMPARE(txRequests(rig).first().json().value("paymentMethod").toString(),
             EnumText<PaymentMethod>::name(method));
    // A generated id is sent offline, as offlineQrKeepsTheGeneratedId checks. Online the backend
    // assigns the id, so the key must be absent.
    QVERIFY(!txRequests(rig).first().json().contains("generatedTransactionId"));
}

// SUPERPAY reads qrCode, so a reply with just payUrl is a failure even though that key serves
// other wallets.
void TestPayDispatch::missingQrPayloadFails() {
    OrderingRig rig;
    rig.backend.on("POST", kTxPath,
                   FakeReply::json({{"transactionId", kBackendTx}, {"payUrl", "not-the-key"}}));
    // Has to be set before the submit that logs the warning. QTest also fails the test if the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
    submit(rig, PaymentMethod::SUPERPAY);
    QVERIFY(rig.waitForPayHandlers(1));
    QCOMPARE(rig.ui.toastTexts(), QStringList{"QR code payload missing for PaymentMethod.SUPERPAY"});
    QVERIFY(!rig.ui.loading);
    QVERIFY(rig.ui.opened.isEmpty());
    // The reply did carry a transaction id, but the payload is needed before a row may be stored.
    QVERIFY(rig.transactions(kBackendOrder).isEmpty());
}

// A wallet payment still posts its transaction when offline, and sends along an id made on the
// kiosk. The dialog and the row must keep that same id.
void TestPayDispatch::offlineQrKeepsTheGeneratedId() {
    OrderingRig rig;
    rig.setOffline(true);
    submit(rig, PaymentMethod::SUPERPAY);
    QVERIFY(rig.waitForDialog(QStringLiteral("QrCodePayDialog")));
    const QString generated = txRequests(rig).first().json().value("generatedTransactionId").toString();
    QCOMPARE(QUuid::fromString(generated).version(), QUuid::Random);
    QCOMPARE(rig.ui.lastDialog(QStringLiteral("QrCodePayDialog")).arguments.value("transactionId").toString(),
             generated);
    QCOMPARE(rig.transactions(orderUuid(rig)).first().uuid, std::optional(generated));
}

// Covers who makes the QR code: the backend, or the kiosk calling Pyng directly. The direct call
// is expected just in the development rows where the backend fails.
void TestPayDispatch::pyngConfiguration_data() {
    QTest::addColumn<QString>("whereAmI");
    QTest::addColumn<bool>("storeConfig");
    QTest::addColumn<bool>("sandbox");
    QTest::addColumn<bool>("backendFails");
    QTest::addColumn<QString>("failure");    // the toast, empty when the dialog opens
    QTest::addColumn<QString>("directUser"); // the configuration of the direct call, empty for none
    QTest::addColumn<QString>("qrCode");

    QTest::newRow("backend answers") << "dev" << true << false << false << ""
                                     << ""
                                     << "b64-backend";
    // In production the backend's error reaches the customer as status and reason, and no direct
    // call follows even though the store has a configuration.
    QTest::newRow("production backend error") << "prod" << true << false << true << "500: Pyng down"
                                              << ""
                                              << "";
    QTest::newRow("development backend error goes direct") << "dev" << true << false << true << ""
                                                           << "store-user"
                                                           << "iVBORw0KGgo=";
    // The store has no configuration here, so the direct call uses the sandbox values from the
    // environment.
    QTest::newRow("development sandbox") << "dev" << false << true << true << ""
                                         << "sandbox-user"
                                         << "iVBORw0KGgo=";
    // The backend would answer in this row, yet the payment fails: a configuration is needed even
    // when the direct call is not.
    QTest::newRow("no configuration")
        << "dev" << false << false << false << "Pyng store configuration is unavailable"
        << ""
        << "";
    // The sandbox values are present but must be ignored in production, so the outcome is the same
    // as with no configuration at all.
    QTest::newRow("no sandbox in production")
        << "prod" << false << true << false << "Pyng store configuration is unavailable"
        << ""
        << "";
}

void TestPayDispatch::pyngConfiguration() {
    QFETCH(QString, whereAmI);
    QFETCH(bool, storeConfig);
    QFETCH(bool, sandbox);
    QFETCH(bool, backendFails);
    QFETCH(QString, failure);
    QFETCH(QString, directUser);
    QFETCH(QString, qrCode);
    OrderingRig rig;
    setEnvironment(rig, whereAmI, sandbox);
    if (storeConfig)
        rig.app.store->pyngStoreConfig = pyngConfig(QStringLiteral("store-user"));
    // The error reply applies to every transaction post of the row, so the fallback record after
    // the direct call fails as well.
    rig.backend.on("POST", kTxPath,
                   backendFails ? FakeReply::json({{"reason", "Pyng down"}}, 500)
                                : FakeReply::json({{"transactionId", kBackendTx},
                                                   {"qrCodeBase64", "b64-backend"},
                                                   {"paymentIntentId", "pi-backend"}}));
    submit(rig, PaymentMethod::PYNG);
    // A failing row ends without a dialog, so the pay handler is awaited instead.
    if (!failure.isEmpty()) {
        QVERIFY(rig.waitForPayHandlers(1));
        QCOMPARE(rig.ui.toastTexts(), QStringList{failure});
        QVERIFY(!rig.ui.loading);
        QVERIFY(rig.pyng.calls.isEmpty());
        return;
    }
    QVERIFY(rig.waitForDialog(QStringLiteral("PyngQrCodePayDialog")));
    QVERIFY(rig.ui.toasts.isEmpty()); // outside production the backend's error is not shown
    const auto dialog = rig.ui.lastDialog(QStringLiteral("PyngQrCodePayDialog"));
    QCOMPARE(dialog.arguments.value("qrCode").toString(), qrCode);
    // When the backend made the code, its transaction id and payment intent id go to the dialog
    // unchanged.
    if (directUser.isEmpty()) {
        QVERIFY(rig.pyng.calls.isEmpty());
        QCOMPARE(dialog.arguments.value("paymentIntentId").toString(), QStringLiteral("pi-backend"));
        QCOMPARE(dialog.arguments.value("transactionId").toString(), kBackendTx);
        return;
    }
    QCOMPARE(rig.pyng.calls.size(), 1);
    QCOMPARE(rig.pyng.calls.first().config.username, std::optional(directUser));
    QCOMPARE(rig.pyng.calls.first().amount, 1000);
    QCOMPARE(dialog.arguments.value("paymentIntentId").toString(), QStringLiteral("pi_direct_1"));
    // The fallback record was asked for as CASH; it failed too, so the kiosk's own id stands.
    const QList<RecordedRequest> requests = txRequests(rig);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.last().json().value("paymentMethod").toString(), QStringLiteral("CASH"));
    const QString id = dialog.arguments.value("transactionId").toString();
    // The reference given to Pyng must equal the id in the dialog and the row, since the backend
    // supplied none to link them by.
    QCOMPARE(rig.pyng.calls.first().orderReference, id);
    QCOMPARE(rig.transactions(kBackendOrder).first().uuid, std::optional(id));
}

// The address is looked for in a fixed order: nextAction.url, then payUrl, then a direct call to
// the gateway. The first row holds both keys, so it fails if payUrl is preferred.
void TestPayDispatch::huepayPayAddress_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("payUrl");
    QTest::addColumn<bool>("direct");
    QTest::newRow("next action first") << QJsonObject{{"transactionId", kBackendTx},
                                                      {"nextAction", QJsonObject{{"url", "https://next"}}},
                                                      {"payUrl", "https://pay"}}
                                       << "https://next" << false;
    QTest::newRow("pay url") << QJsonObject{{"transactionId", kBackendTx}, {"payUrl", "https://pay"}}
                             << "https://pay" << false;
    QTest::newRow("direct with the gateway")
        << QJsonObject{{"transactionId", kBackendTx}} << "https://pay.example.test/hp/1" << true;
}

void TestPayDispatch::huepayPayAddress() {
    QFETCH(QJsonObject, reply);
    QFETCH(bool, direct);
    OrderingRig rig;
    // The configuration is set for all rows, so the absence of a direct call in the first two
    // comes from the reply and not from a missing setup.
    HuepayStoreConfig config;
    config.merchantId = QStringLiteral("m-1");
    config.accessCode = QStringLiteral("a-1");
    config.secretKey = QStringLiteral("k-1");
    rig.app.store->huepayStoreConfig = config;
    rig.backend.on("POST", kTxPath, FakeReply::json(reply));
    submit(rig, PaymentMethod::HUEPAY);
    QVERIFY(rig.waitForDialog(QStringLiteral("HuepayQrCodePayDialog")));
    const auto dialog = rig.ui.lastDialog(QStringLiteral("HuepayQrCodePayDialog"));
    QTEST(dialog.arguments.value("payUrl").toString(), "payUrl");
    QCOMPARE(rig.huepay.calls.size(), direct ? 1 : 0);
    // The gateway's own transaction id exists just after a direct call; otherwise the dialog gets
    // empty text.
    QCOMPARE(dialog.arguments.value("huepayTransactionId").toString(),
             direct ? QStringLiteral("hp-tx-1") : QString());
    if (direct) {
        QCOMPARE(rig.huepay.calls.first().productName, QStringLiteral("Harbour Noodles"));
        // The gateway is given the backend's transaction id as its order id, which ties its
        // payment to the stored transaction.
        QCOMPARE(rig.huepay.calls.first().transactionOrderId, kBackendTx);
    }
    const QJsonObject body = txRequests(rig).first().json();
    QCOMPARE(QUuid::fromString(body.value("sessionId").toString()).version(), QUuid::Random);
    // The text the backend receives, key order included, from the session id to the end.
    const QByteArray text = txRequests(rig).first().body;
    // The first quote of the tail closes the session id's value. The id is random, so it is read
    // from the body and put between two fixed pieces; the rest must match byte for byte, spelling
    // of the keys included.
    const QByteArray tail =
        R"(","txnReqestMeta":{"huepayTxnMeta":{"paymentMethod":{"methodType":"UNIONQRCODE"}}}})";
    QVERIFY2(text.endsWith(R"(,"sessionId":")" + body.value("sessionId").toString().toUtf8() + tail),
             text.constData());
}

// An empty toast means that its text is not checked, just that exactly one was shown.
void TestPayDispatch::backendFailureDismissesTheOverlay_data() {
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("toast");
    const FakeReply error = FakeReply::json({{"reason", "Terminal busy"}}, 500);
    QTest::newRow("card error status") << PaymentMethod::ASSEMBLYPAYMENT << error << "500: Terminal busy";
    QTest::newRow("anz no answer") << PaymentMethod::ANZPOS << FakeReply::silence() << "";
    // The body is valid JSON with a success status, but an array where an object is needed, so it
    // must be treated as a failure too.
    QTest::newRow("windcave malformed") << PaymentMethod::WINDCAVE << FakeReply::text(200, "[1]") << "";
    QTest::newRow("linkly error status") << PaymentMethod::LINKLYCLOUD << error << "500: Terminal busy";
    QTest::newRow("qr wallet no answer") << PaymentMethod::MPAY << FakeReply::silence() << "";
}

void TestPayDispatch::backendFailureDismissesTheOverlay() {
    QFETCH(PaymentMethod, method);
    QFETCH(FakeReply, reply);
    QFETCH(QString, toast);
    OrderingRig rig;
    rig.backend.on("POST", kTxPath, reply);
    // Every row must log a warning that contains "failed"; a failure shown just as a toast would
    // not pass.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed"));
    submit(rig, method);
    QVERIFY(rig.waitForPayHandlers(1));
    QVERIFY(!rig.ui.loading);
    QCOMPARE(rig.ui.toasts.size(), 1);
    if (!toast.isEmpty())
        QCOMPARE(rig.ui.toastTexts().first(), toast);
    // No dialog was opened and no row stored, so the failed try leaves no half-made payment
    // behind. The cart keeps its line for another attempt.
    QVERIFY(rig.ui.opened.isEmpty());
    QVERIFY(rig.transactions(kBackendOrder).isEmpty());
    QCOMPARE(rig.cart->items().size(), 1);
}

// Runs on QCoreApplication, which gives the waits an event loop without needing a display.
QTEST_GUILESS_MAIN(TestPayDispatch)
#include "tst_paydispatch.moc"
