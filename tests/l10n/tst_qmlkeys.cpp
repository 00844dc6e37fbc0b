/*
 * Scans QML source text for string keys and checks each against the localisation table in English
 * and Chinese. usedKeys extracts the keys with regular expressions, problem judges one key, and
 * problems joins the two into readable messages. The scanner slot proves that chain on small
 * snippets, and everyKeyInTheViewsExists then runs it over the QML files of the source tree.
 */
#include "l10n/AppLocalizations.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keys that the table holds in one language only, on purpose.
const QSet<QString> kEnglishOnly = {u"PYNG"_s, u"dataSyncMode"_s};
// Matching is case-sensitive, so both spellings need their own entry.
const QSet<QString> kChineseOnly = {u"delivery"_s, u"DELIVERY"_s};
// Members of Tr that are not texts.
const QSet<QString> kMembers = {u"byKey"_s, u"languageCode"_s};

// Keys that a QML text reads through Tr, with their line numbers: `Tr.key` and `Tr.byKey("key")`.
QList<std::pair<int, QString>> usedKeys(const QString &qml) {
    // The lookbehind refuses a word character or a dot before Tr, so myTr.eatin and x.Tr.eatin do
    // not count.
    static const QRegularExpression property(u"(?<![\\w.])Tr\\s*\\.\\s*([A-Za-z_]\\w*)"_s);
    // The \1 demands the same quote at both ends. An argument that is not one plain literal, such
    // as model.paymentStatus, does not match and goes unchecked.
    static const QRegularExpression byKey(
        u"(?<![\\w.])Tr\\s*\\.\\s*byKey\\s*\\(\\s*([\"'])([^\"'\\\\]*)\\1\\s*\\)"_s);
    QList<std::pair<int, QString>> keys;
    const QStringList lines = qml.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // This pattern also matches the byKey in Tr.byKey("x"); kMembers filters it out, and the
        // second loop picks up the quoted key. Within a line, property keys therefore come before
        // byKey keys, which the expected lists rely on.
        for (const auto &m : property.globalMatch(lines[i])) {
            if (!kMembers.contains(m.captured(1)))
                keys.append({i + 1, m.captured(1)});
        }
        for (const auto &m : byKey.globalMatch(lines[i]))
            keys.append({i + 1, m.captured(2)});
    }
    return keys;
}

// Why a key cannot be shown right in both languages, or empty when it can.
QString problem(const QString &key) {
    const auto &table = AppLocalizations::localizedValues();
    const bool en = table[u"en"_s].contains(key);
    const bool zh = table[u"zh"_s].contains(key);
    // Tested before the exemption sets, so an exempt key that has vanished from both languages is
    // still reported.
    if (!en && !zh)
        return u"in neither language"_s;
    if (!en && !kChineseOnly.contains(key))
        return u"missing in English"_s;
    if (!zh && !kEnglishOnly.contains(key))
        return u"missing in Chinese"_s;
    return {};
}

QStringList problems(const QString &qml, const QString &where) {
    QStringList found;
    for (const auto &[line, key] : usedKeys(qml)) {
        // An unknown DINEIN on the second line of "x" gives "x:2: DINEIN is in neither language".
        if (const QString why = problem(key); !why.isEmpty())
            found << u"%1:%2: %3 is %4"_s.arg(where).arg(line).arg(key, why);
    }
    return found;
}

} // namespace

class TestQmlKeys : public QObject {
    Q_OBJECT
private slots:
    void scanner_data();
    void scanner();
    void everyKeyInTheViewsExists();
};

void TestQmlKeys::scanner_data() {
    QTest::addColumn<QString>("qml");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("known text") << u"Text { text: Tr.eatIn }"_s << QStringList();
    QTest::newRow("unknown text") << u"Text { text: Tr.eatin }"_s
                                  << QStringList{u"x:1: eatin is in neither language"_s};
    QTest::newRow("value name") << u"Text { text: Tr.byKey(\"PAID\") }"_s << QStringList();
    QTest::newRow("value name in single quotes") << u"text: Tr.byKey('REFUNDED')"_s << QStringList();
    QTest::newRow("unknown value name")
        << u"a\ntext: Tr.byKey( \"DINEIN\" )"_s << QStringList{u"x:2: DINEIN is in neither language"_s};
    QTest::newRow("English only allowed") << u"text: Tr.byKey(\"PYNG\") + Tr.dataSyncMode"_s << QStringList();
    QTest::newRow("Chinese only allowed") << u"text: Tr.delivery + Tr.byKey(\"DELIVERY\")"_s << QStringList();
    // A member of Tr and a key known only at run time must both pass without a report.
    QTest::newRow("members and computed keys") << u"font.pixelSize: Tr.languageCode === \"zh\" ? 30 : 24\n"
                                                  u"text: Tr.byKey(model.paymentStatus)"_s
                                               << QStringList();
    QTest::newRow("several on a line")
        << u"text: Tr.cart + Tr.nope + Tr.byKey(\"CASH\") + Tr.byKey(\"nada\")"_s
        << QStringList{u"x:1: nope is in neither language"_s, u"x:1: nada is in neither language"_s};
    QTest::newRow("other names ending in Tr")
        << u"text: qsTr(\"a\") + myTr.eatin + x.Tr.eatin"_s << QStringList();
}

void TestQmlKeys::scanner() {
    QFETCH(QString, qml);
    QFETCH(QStringList, expected);
    QCOMPARE(problems(qml, u"x"_s), expected);
}

void TestQmlKeys::everyKeyInTheViewsExists() {
    const QString root = QStringLiteral(VORNEX_SOURCE_DIR);
    QStringList found;
    int files = 0;
    for (const QString &folder : {u"kiosk-app"_s, u"runner"_s}) {
        // A directory iterator over a missing folder just yields nothing, so a renamed folder
        // would otherwise go unnoticed.
        QVERIFY2(QFileInfo(root + u'/' + folder).isDir(), qPrintable(root + u'/' + folder));
        QDirIterator it(root + u'/' + folder, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            // Cutting root.size() + 1 characters drops the root and its slash, leaving a path
            // relative to the source tree.
            found << problems(QString::fromUtf8(file.readAll()), path.mid(root.size() + 1));
            ++files;
        }
    }
    // With no files scanned, the empty list below would prove nothing.
    QVERIFY(files > 0);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestQmlKeys)
#include "tst_qmlkeys.moc"
