/*
 * Drives several QR payment dialogs through one scenario: open the dialog over the home route,
 * check which item shows and which does not, read the two amount lines, take a shot, then cancel
 * and wait for the dialog to go. The data rows carry the dialog name, the prefix of its item
 * names, its arguments and the expected items, so a new face needs only a new row. A harness is
 * built inside the test function, so no screen state carries over from one row to the next.
 */
#include "FakePyngGateway.h"
#include "ScreenHarness.h"
#include "l10n/LocalizedTexts.h"

#include <QTest>

class TestQrPayDialogs : public QObject {
    Q_OBJECT

private slots:
    // Each dialog in each face it can show, then cancel closes it.
    void faces_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("shot");
        QTest::newRow("generic") << "QrCodePayDialog"
                                 << "qrCodePay"
                                 << QVariantMap{{"payload", "weixin://wxpay/bizpayurl?pr=abc123"},
                                                {"transactionId", "tx-1"}}
                                 << "qrCodePay.qr"
                                 << "qrCodePay.imageError"
                                 << "QrCodePayDialog";
        // The arguments hold a pay URL but no store configuration, and in this face the simulate
        // item must not show.
        QTest::newRow("huepay") << "HuepayQrCodePayDialog"
                                << "huepayQrCodePay"
                                << QVariantMap{{"payUrl", "https://pay.example.test/hp/1"},
                                               {"transactionId", "tx-1"}}
                                << "huepayQrCodePay.qr"
                                << "huepayQrCodePay.simulate"
                                << "HuepayQrCodePayDialog";
        QTest::newRow("pyng image") << "PyngQrCodePayDialog"
                                    << "pyngQrCodePay"
                                    << QVariantMap{{"qrCode", "data:image/png;base64," +
                                                                  FakePyngGateway::qrImageBase64()},
                                                   {"transactionId", "tx-1"}}
                                    << "pyngQrCodePay.image"
                                    << "pyngQrCodePay.imageError"
                                    << "PyngQrCodePayDialog";
        // "%%%" holds no character of the base64 alphabet, so no image can come of it. The visible
        // and hidden items therefore swap places against the row above.
        QTest::newRow("pyng broken image")
            << "PyngQrCodePayDialog"
            << "pyngQrCodePay" << QVariantMap{{"qrCode", "%%%"}, {"transactionId", "tx-1"}}
            << "pyngQrCodePay.imageError"
            << "pyngQrCodePay.image"
            << "PyngQrCodePayDialog-broken";
    }
    void faces() {
        QFETCH(QString, dialog);
        QFETCH(QString, scope);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, visible);
        QFETCH(QString, hidden);
        QFETCH(QString, shot);
        testsupport::ScreenHarness h;
        QVERIFY(h.start());
        QVERIFY(h.showRoute("/home"));
        QVERIFY(h.openDialog(dialog, arguments));
        QVERIFY(h.waitForItem(visible));
        // An item counts as hidden when it does not exist or exists but is invisible. The null
        // test has to come first because the second half uses the pointer.
        QVERIFY(!h.item(hidden) || !h.item(hidden)->isVisible());
        // No row passes an amount, so both lines must read zero.
        QCOMPARE(h.textOf(scope + ".surcharge"), LocalizedTexts::instance()->byKey("surcharge") + ": $0.00");
        QCOMPARE(h.textOf(scope + ".total"), LocalizedTexts::instance()->byKey("total") + ": $0.00");
        h.shot(shot);
        QVERIFY(h.tap(scope + ".cancel"));
        QVERIFY(h.waitGone("dialog:" + dialog));
        SCREEN_VERIFY_CLEAN(h);
    }
};

QTEST_MAIN(TestQrPayDialogs)
#include "tst_qrpaydialogs.moc"
