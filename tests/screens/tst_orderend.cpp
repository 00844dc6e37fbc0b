#include "RecordingUiServices.h"
#include "components/QrCode.h"
#include "routes/OrderEndState.h"
#include "states/AppState.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"

#include <QSignalSpy>
#include <QTest>

#include <zbar.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zbar;

namespace {

// What a phone camera would read from the image: every QR symbol's text.
QStringList decodeQr(const QImage &image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(zimage, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList texts;
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t *s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s))
            texts << QString::fromUtf8(zbar_symbol_get_data(s));
    }
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

Order order(const QString &storeId, const QString &uuid, int number) {
    Order o;
    o.storeId = storeId;
    o.uuid = uuid;
    o.orderNumber = number;
    return o;
}

// An end page above the menu and the cart, as the completion leaves it.
struct EndRig {
    explicit EndRig(bool clearTable = false) {
        Setting setting;
        setting.clearTableAfterOrderPlaced = clearTable;
        StoreTable table;
        table.code = u"T7"_s;
        setting.table = table;
        app = std::make_unique<AppState>(prefs, setting, u"en"_s, false);
        ui.navigator().pushNamed(u"/menu"_s);
        ui.navigator().pushNamed(u"/cart"_s);
        state.setApp(app.get());
        state.setNavigator(&ui.navigator());
        state.setTickInterval(1ms);
    }
    Preferences prefs;
    std::unique_ptr<AppState> app;
    RecordingUiServices ui;
    OrderEndState state;
};

} // namespace

class TestOrderEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void countdownGoesHomeOnce_data();
    void countdownGoesHomeOnce();
    void buttonGoesHomeAndStopsTheCountdown();
    void tableClearedOnlyWhenAsked();
    void customerName_data();
    void customerName();
    void receiptAddressAndQrCode();
};

void TestOrderEnd::initTestCase() {
    Constants::setEnvironment({{u"APIRUI"_s, u"https://api.example.test/v1"_s},
                               {u"WHERE_AM_I"_s, u"dev"_s},
                               {u"APIKEY"_s, u"Hx7pLm2QvB9tRc4NwZ8kYd3GsF6jTa1E"_s}});
}

void TestOrderEnd::countdownGoesHomeOnce_data() {
    QTest::addColumn<int>("seconds");
    QTest::newRow("completed page") << 15;
    QTest::newRow("failed page") << 10;
}

void TestOrderEnd::countdownGoesHomeOnce() {
    QFETCH(int, seconds);
    EndRig rig;
    rig.state.setSeconds(seconds);
    QSignalSpy ticks(&rig.state, &OrderEndState::secondsChanged);
    QSignalSpy popped(&rig.ui.navigator(), &Navigator::pagesPopped);
    rig.state.start();
    QTRY_VERIFY(rig.state.wentHome());
    QCOMPARE(ticks.size(), seconds);
    QCOMPARE(rig.state.seconds(), 0);
    QCOMPARE(rig.ui.navigator().currentRoute(), u"/home"_s);
    QCOMPARE(popped.size(), 1);
    // Nothing more happens afterwards, even when asked again.
    rig.ui.navigator().pushNamed(u"/menu"_s);
    QTest::qWait(20);
    rig.state._backToHome();
    QCOMPARE(rig.ui.navigator().currentRoute(), u"/menu"_s);
    QCOMPARE(ticks.size(), seconds);
}

void TestOrderEnd::buttonGoesHomeAndStopsTheCountdown() {
    EndRig rig;
    rig.state.setTickInterval(10s);
    rig.state.start();
    rig.state._backToHome();
    QCOMPARE(rig.ui.navigator().depth(), 1);
    rig.ui.navigator().pushNamed(u"/menu"_s);
    rig.state.setTickInterval(1ms);
    rig.state.start();
    QTest::qWait(30);
    QCOMPARE(rig.state.seconds(), 15);
    QCOMPARE(rig.ui.navigator().currentRoute(), u"/menu"_s);
}

void TestOrderEnd::tableClearedOnlyWhenAsked() {
    for (bool clear : {false, true}) {
        EndRig rig(clear);
        rig.state._backToHome();
        QCOMPARE(rig.app->tableCode(), clear ? QString() : u"T7"_s);
    }
}

void TestOrderEnd::customerName_data() {
    QTest::addColumn<std::optional<QString>>("first");
    QTest::addColumn<std::optional<QString>>("last");
    QTest::addColumn<std::optional<QString>>("takeawayFirst");
    QTest::addColumn<std::optional<QString>>("takeawayLast");
    QTest::addColumn<QString>("line");
    using S = std::optional<QString>;
    QTest::newRow("order names") << S(u" Ann "_s) << S(u"Lee"_s) << S(u"X"_s) << S(u"Y"_s) << u"Ann Lee"_s;
    QTest::newRow("take-away names") << S() << S(u"  "_s) << S(u"Bo"_s) << S(u" Chen"_s) << u"Bo Chen"_s;
    QTest::newRow("first only") << S(u"Ann"_s) << S() << S() << S() << u"Ann"_s;
    QTest::newRow("nothing") << S() << S() << S() << S() << QString();
}

void TestOrderEnd::customerName() {
    QFETCH(std::optional<QString>, first);
    QFETCH(std::optional<QString>, last);
    QFETCH(std::optional<QString>, takeawayFirst);
    QFETCH(std::optional<QString>, takeawayLast);
    QFETCH(QString, line);
    Order o;
    o.firstName = first;
    o.lastName = last;
    if (takeawayFirst || takeawayLast) {
        TakeAwayDetail detail;
        detail.customerName = takeawayFirst;
        detail.customerLastName = takeawayLast;
        o.takeAwayDetail = detail;
    }
    QCOMPARE(OrderEndState::customerNameOf(o), line);
}

void TestOrderEnd::receiptAddressAndQrCode() {
    const Order o = order(u"store-9"_s, u"0b7e8a52-1c3d-4e5f-9a6b-7c8d9e0f1a2b"_s, 27);
    OrderEndState state;
    state.setOrder(QVariant::fromValue(o));
    QCOMPARE(state.orderNumberText(), u"K27"_s);
    const QString url =
        u"https://api.example.test/v1/store/v2/store-9/order/0b7e8a52-1c3d-4e5f-9a6b-7c8d9e0f1a2b/receipt"_s;
    QCOMPARE(state.receiptUrl(), url);
    for (int size : {108, 240}) {
        const QImage image = QrCode::render(url, size);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(decodeQr(image), QStringList{url});
    }
    QVERIFY(QrCode::render(QString(), 100).isNull());
}

QTEST_MAIN(TestOrderEnd)
#include "tst_orderend.moc"
