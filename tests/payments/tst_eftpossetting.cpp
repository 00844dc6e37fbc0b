/*
 * Checks the three static functions of EftposSettingState behind the terminal setting: which
 * providers are listed, whether the dropdown is shown and which QML component belongs to the
 * chosen type. Qt Test runs each test once per row of the slot with the same name plus _data, and
 * QFETCH reads the row's columns by name and type, so both must match the addColumn calls. The
 * rows share no state, since the functions get everything they need as arguments. The main macro
 * starts no GUI application.
 */
#include "models/StoreConfig.h"
#include "routes/eftpos/EftposSettingState.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Entry = EftposSettingState::Entry;
using payspi::SpiStatus;

class TestEftposSetting : public QObject {
    Q_OBJECT

private slots:
    void entries_data() {
        QTest::addColumn<bool>("linkly");
        QTest::addColumn<bool>("sorrelpay");
        QTest::addColumn<QString>("anz");
        QTest::addColumn<bool>("windcave");
        QTest::addColumn<QStringList>("values");
        // LINKLYCLOUD is expected although every switch is off, and the text UNAVAILABLE must
        // count as off just like the empty text in the next row.
        QTest::newRow("nothing switched on")
            << false << false << u"UNAVAILABLE"_s << false << QStringList{u"LINKLYCLOUD"_s};
        QTest::newRow("windcave first")
            << false << false << QString() << true << QStringList{u"WINDCAVE"_s, u"LINKLYCLOUD"_s};
        QTest::newRow("all") << true << true << u"AVAILABLE"_s << true
                             << QStringList{u"WINDCAVE"_s, u"LINKLY"_s, u"THUMBZUP"_s, u"ANZ"_s,
                                            u"LINKLYCLOUD"_s};
    }
    // The providers a store offers, in the dropdown's order; mx51 never.
    void entries() {
        QFETCH(bool, linkly);
        QFETCH(bool, sorrelpay);
        QFETCH(QString, anz);
        QFETCH(bool, windcave);
        QFETCH(QStringList, values);
        StoreConfig config;
        config.enableLinkly = linkly;
        config.enableSorrelpay = sorrelpay;
        config.acceptANZPos = anz;
        QStringList got;
        for (const Entry &e : EftposSettingState::entriesFor(config, windcave))
            got << e.value;
        QCOMPARE(got, values);
        const QList<Entry> all = EftposSettingState::entriesFor(config, windcave);
        // The comparison covers both strings of an entry, and they can differ in more than case:
        // THUMBZUP below is paired with Sorrelpay.
        QCOMPARE(all.last(), (Entry{u"LINKLYCLOUD"_s, u"LinklyCloud"_s}));
        if (sorrelpay)
            QVERIFY(all.contains(Entry{u"THUMBZUP"_s, u"Sorrelpay"_s}));
    }

    void dropdown_data() {
        QTest::addColumn<SpiStatus>("status");
        QTest::addColumn<bool>("windcavePaired");
        QTest::addColumn<bool>("linklyPaired");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing paired") << SpiStatus::UNPAIRED << false << false << u"LINKLY"_s << true;
        QTest::newRow("no type yet") << SpiStatus::UNPAIRED << false << false << QString() << true;
        // A paired or connecting status hides the dropdown even with both paired flags false,
        // whichever of the two types tried here is chosen.
        QTest::newRow("paired terminal locks")
            << SpiStatus::PAIRED_CONNECTED << false << false << u"MX51"_s << false;
        QTest::newRow("connecting terminal locks")
            << SpiStatus::PAIRED_CONNECTING << false << false << u"LINKLY"_s << false;
        QTest::newRow("windcave paired, windcave")
            << SpiStatus::UNPAIRED << true << false << u"WINDCAVE"_s << true;
        QTest::newRow("windcave paired, other")
            << SpiStatus::UNPAIRED << true << false << u"LINKLY"_s << false;
        QTest::newRow("linkly cloud paired, itself")
            << SpiStatus::UNPAIRED << false << true << u"LINKLYCLOUD"_s << true;
        QTest::newRow("linkly cloud paired, other")
            << SpiStatus::UNPAIRED << false << true << u"ANZ"_s << false;
        // With both flags set, choosing WINDCAVE still shows the dropdown, so a paired Linkly
        // Cloud must not hide it in this case.
        QTest::newRow("both paired, windcave")
            << SpiStatus::UNPAIRED << true << true << u"WINDCAVE"_s << true;
    }
    // A paired terminal locks the choice until it is unpaired.
    void dropdown() {
        QFETCH(SpiStatus, status);
        QFETCH(bool, windcavePaired);
        QFETCH(bool, linklyPaired);
        QFETCH(QString, type);
        QFETCH(bool, shown);
        // The table writes a missing choice as empty text; it becomes nullopt here because the
        // function is given an optional.
        const std::optional<QString> t = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
        QCOMPARE(EftposSettingState::shouldShowDropdown(status, windcavePaired, linklyPaired, t), shown);
    }

    void views_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("path");
        // No choice gives an empty path rather than some default component.
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("linkly") << u"LINKLY"_s << u"components/spi/LinklyComponent.qml"_s;
        QTest::newRow("windcave") << u"WINDCAVE"_s << u"components/windcave/WindcaveComponent.qml"_s;
        QTest::newRow("mx51") << u"MX51"_s << u"components/spi/Mx51Component.qml"_s;
        QTest::newRow("anz") << u"ANZ"_s << u"components/anz/AnzComponent.qml"_s;
        QTest::newRow("linkly cloud") << u"LINKLYCLOUD"_s << u"components/linkly/LinklyCloudComponent.qml"_s;
        QTest::newRow("thumbzup") << u"THUMBZUP"_s << u"components/spi/ThumbzUpComponent.qml"_s;
    }
    void views() {
        QFETCH(QString, type);
        QFETCH(QString, path);
        const std::optional<QString> t = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
        QCOMPARE(EftposSettingState::viewPath(t), path);
    }
};

QTEST_GUILESS_MAIN(TestEftposSetting)
#include "tst_eftpossetting.moc"
