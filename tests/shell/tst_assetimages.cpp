/*
 * Asks AssetImageProvider directly for pictures, without a QML engine, and checks the size of the
 * image, the reported original size and the refusal of bad ids. A requested side that is unset or
 * zero follows from the stored picture.
 */
#include "routes/AssetImageProvider.h"

#include <QTest>

// The kiosk's own pictures served from the resources by the "assets" image provider.
class TestAssetImages : public QObject {
    Q_OBJECT
private slots:
    void servesPictures_data();
    void servesPictures();
    void refusesPathsOutsideThePictures_data();
    void refusesPathsOutsideThePictures();
};

void TestAssetImages::servesPictures_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("shown");
    // A default QSize is invalid, which leaves the picture at its stored 270 by 480.
    QTest::newRow("as stored") << QStringLiteral("castorel/login_bg.png") << QSize() << QSize(270, 480);
    // With both sides given the proportions are not kept: 270 by 480 becomes 100 by 100.
    QTest::newRow("both sides") << QStringLiteral("castorel/login_bg.png") << QSize(100, 100)
                                << QSize(100, 100);
    // Half the stored width, 135 of 270, gives half the height, 240 of 480.
    QTest::newRow("width only") << QStringLiteral("castorel/login_bg.png") << QSize(135, 0)
                                << QSize(135, 240);
    // Twice the height gives twice the width, 540. The id also works without its folder.
    QTest::newRow("height only") << QStringLiteral("login_bg.png") << QSize(0, 960) << QSize(540, 960);
}

void TestAssetImages::servesPictures() {
    QFETCH(QString, id);
    QFETCH(QSize, requested);
    QFETCH(QSize, shown);
    AssetImageProvider provider;
    QSize original;
    const QImage image = provider.requestImage(id, &original, requested);
    // The reported original is the stored size, whatever size was requested.
    QCOMPARE(original, QSize(270, 480));
    QCOMPARE(image.size(), shown);
}

void TestAssetImages::refusesPathsOutsideThePictures_data() {
    QTest::addColumn<QString>("id");
    QTest::newRow("missing") << QStringLiteral("castorel/none.png");
    QTest::newRow("parent folder") << QStringLiteral("../Vornex/assets/login_bg.png");
    QTest::newRow("absolute") << QStringLiteral("/etc/hostname");
    QTest::newRow("empty") << QString();
}

void TestAssetImages::refusesPathsOutsideThePictures() {
    QFETCH(QString, id);
    AssetImageProvider provider;
    QSize original(-2, -2);
    // A refused id gives a null image.
    QVERIFY(provider.requestImage(id, &original, {}).isNull());
}

QTEST_MAIN(TestAssetImages)
#include "tst_assetimages.moc"
