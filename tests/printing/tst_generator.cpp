/*
 * Pins down the byte streams for receipts and labels at the level of single commands. Most tests
 * feed text, styles or columns to a fresh Generator, decode the result and compare tokens such as
 * POS, ALIGN or TEXT; where the exact encoding matters, the raw bytes are compared. A Generator
 * remembers the styles it last sent, so the order of calls on one object changes what it emits.
 * Label output is stateless by contrast: it is made by a static call, or command by command
 * through LabelCmd.
 */
#include "EscPosDecoder.h"
#include "printing/Generator.h"
#include "printing/LabelCmd.h"
#include "printing/PrinterText.h"
#include "utils/print/PrintError.h"

#include <QRandomGenerator>
#include <QtTest>

using Tokens = QStringList;

namespace {

// Returns a new Generator each time, so styles left over from one case cannot suppress commands in
// the next.
Generator gen80() {
    return Generator(PaperSize::mm80, CapabilityProfile::load());
}

const PosStyles kCentre = PosStyles{}.withAlign(PosAlign::center);
const PosStyles kRight = PosStyles{}.withAlign(PosAlign::right);

// A character that takes two columns and two GBK bytes, so n of them fill 2n columns.
QString chinese(int n) {
    return QString(n, QChar(0x4E2D));
} // 中

} // namespace

class TestGenerator : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void row_data();
    void row();
    void rowErrors_data();
    void rowErrors();
    void fixedSequences();
    void styleRecordPersistsAndResets();
    void rightAlignedCellBytes();
    void noTextInjectsCommands_data();
    void noTextInjectsCommands();
    void profile();
    void labelText_data();
    void labelText();
    void labelCommands();
};

// The tokens show the fixed order: position, then only those styles that differ from the current
// ones, then the Kanji mode, which is sent for each run of text even when unchanged.
void TestGenerator::text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<PosStyles>("styles");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<Tokens>("tokens");

    QTest::newRow("plain left") << "Hi" << PosStyles{} << false
                                << Tokens{"POS 0", "KANJI off", "TEXT \"Hi\"", "LF"};
    // The position stays 0 for centred text; the alignment command does the centring, with no
    // offset calculated.
    QTest::newRow("centre is left to the printer")
        << "Hi" << kCentre << false << Tokens{"POS 0", "ALIGN center", "KANJI off", "TEXT \"Hi\"", "LF"};
    QTest::newRow("size and code table")
        << "T" << kCentre.withSize(2).withCodeTable(QStringLiteral("CP1252")) << false
        << Tokens{"POS 0", "ALIGN center", "SIZE 2x2", "KANJI off", "CODEPAGE 16", "TEXT \"T\"", "LF"};
    // With the third value true, the text is split where the script changes and the Kanji mode is
    // switched around each part. The position is sent once, for the first part.
    QTest::newRow("mixed runs") << QStringLiteral("abc") + chinese(2) + QStringLiteral("d") << PosStyles{}
                                << true << Tokens{"POS 0",         "KANJI off", "TEXT \"abc\"", "KANJI on",
                                                  "TEXT \"中中\"", "KANJI off", "TEXT \"d\"",   "LF"};
    QTest::newRow("empty mixed text is a bare line feed") << QString() << PosStyles{} << true << Tokens{"LF"};
    // Typographic characters are replaced by plain ones: the curly apostrophe and the accent
    // become ', the bullet a full stop, the closing guillemet a double quote. The backslash in the
    // expected token belongs to the decoder's way of showing a quote.
    QTest::newRow("typographic substitutions")
        << QStringLiteral("it\u2019s\u00A0\u2022\u00BB\u00B4") << PosStyles{} << false
        << Tokens{"POS 0", "KANJI off", "TEXT \"it's .\\\"'\"", "LF"};
    // The emoji is two UTF-16 units but must print one question mark, not two.
    QTest::newRow("outside Latin-1 in plain text prints ?")
        << QStringLiteral("5\u20AC \U0001F600") << PosStyles{} << false
        << Tokens{"POS 0", "KANJI off", "TEXT \"5? ?\"", "LF"};
    QTest::newRow("what GBK lacks prints ?") << QStringLiteral("\u0E01\U0001F600") << PosStyles{} << true
                                             << Tokens{"POS 0", "KANJI on", "TEXT \"??\"", "LF"};
    // Some GBK tables encode the euro as the single byte 0x80. Sent in Kanji mode, it could be
    // taken as the first half of a pair and garble the character after it, hence the question
    // mark.
    QTest::newRow("euro is no GBK lead byte") << QStringLiteral("\u20AC\u4E2D") << PosStyles{} << true
                                              << Tokens{"POS 0", "KANJI on", "TEXT \"?中\"", "LF"};
    // CR LF counts as one line break, while ESC and tab each turn into a space. The second line
    // gets no new position or mode command.
    QTest::newRow("control characters become spaces, lines stay")
        << QStringLiteral("a\x1b@b\r\nc\td") << PosStyles{} << false
        << Tokens{"POS 0", "KANJI off", "TEXT \"a @b\"", "LF", "TEXT \"c d\"", "LF"};
}

void TestGenerator::text() {
    QFETCH(QString, text);
    QFETCH(PosStyles, styles);
    QFETCH(bool, chinese);
    QFETCH(Tokens, tokens);
    Generator g = gen80();
    QCOMPARE(EscPosDecoder::decode(g.text(text, styles, chinese)), tokens);
}

// Widths are in twelfths of the line. A cell that overflows continues on a further line in its own
// column, and the other cells are repeated there with empty text.
void TestGenerator::row_data() {
    QTest::addColumn<QList<PosColumn>>("columns");
    QTest::addColumn<Tokens>("tokens");

    const QString forty = QString(31, u'a') + QString(9, u'b');
    // Eight twelfths of 48 characters are 32, and a narrow cell stops one short of that, so 40
    // characters split into 31 and 9. Right-aligned text is placed by its length: four characters
    // start at 506, an empty cell at 552.
    QTest::newRow("narrow cell wraps after 31 into the same column")
        << QList<PosColumn>{PosColumn(forty, 8), PosColumn(QStringLiteral("$1.0"), 4, kRight)}
        << Tokens{"POS 0",
                  "KANJI off",
                  "TEXT \"" + QString(31, u'a') + "\"",
                  "POS 506",
                  "ALIGN right",
                  "KANJI off",
                  "TEXT \"$1.0\"",
                  "LF",
                  "POS 0",
                  "ALIGN left",
                  "KANJI off",
                  "TEXT \"bbbbbbbbb\"",
                  "POS 552",
                  "ALIGN right",
                  "KANJI off",
                  "LF"};
    // Twenty characters are 40 columns wide; 30 fit, so 15 are printed and 5 carried over. The
    // empty narrow cell beside it still sends its position, 371.
    QTest::newRow("wide cell prints width 30 and carries the rest")
        << QList<PosColumn>{PosColumn(chinese(20), 8, {}, true), PosColumn(QString(), 4)}
        << Tokens{"POS 0", "KANJI on", "TEXT \"" + chinese(15) + "\"", "POS 371", "KANJI off", "LF",
                  "POS 0", "KANJI on", "TEXT \"" + chinese(5) + "\"",  "POS 371", "KANJI off", "LF"};
    QTest::newRow("latin text in a wide cell wraps after 30")
        << QList<PosColumn>{PosColumn(QString(40, u'x'), 8, {}, true),
                            PosColumn(QStringLiteral("$9.5"), 4, kRight)}
        << Tokens{"POS 0",
                  "KANJI off",
                  "TEXT \"" + QString(30, u'x') + "\"",
                  "POS 506",
                  "ALIGN right",
                  "KANJI off",
                  "TEXT \"$9.5\"",
                  "LF",
                  "POS 0",
                  "ALIGN left",
                  "KANJI off",
                  "TEXT \"xxxxxxxxxx\"",
                  "POS 552",
                  "ALIGN right",
                  "KANJI off",
                  "LF"};
    // The narrow cell accounts for the position and mode seen here; the wide one adds nothing.
    QTest::newRow("empty wide cell prints nothing, not even a position")
        << QList<PosColumn>{PosColumn(QString(), 1), PosColumn(QString(), 11, {}, true)}
        << Tokens{"POS 0", "KANJI off", "LF"};
    // A double-size cell one twelfth wide holds no character at all: it must still move on.
    QTest::newRow("too narrow for one character still advances")
        << QList<PosColumn>{PosColumn(QStringLiteral("ab"), 1, PosStyles{}.withSize(2), true),
                            PosColumn(QStringLiteral("cd"), 11, PosStyles{}.withSize(2))}
        << Tokens{"POS 0", "SIZE 2x2", "KANJI off", "TEXT \"a\"", "POS 46", "KANJI off", "TEXT \"cd\"",
                  "LF",    "POS 0",    "KANJI off", "TEXT \"b\"", "POS 46", "KANJI off", "LF"};
    // Unlike in text(), a line feed inside a narrow cell becomes a space, since a real one would
    // break the row before its other cells were printed.
    QTest::newRow("narrow control characters become spaces")
        << QList<PosColumn>{PosColumn(QStringLiteral("a\nb\x1d!"), 12)}
        << Tokens{"POS 0", "KANJI off", "TEXT \"a b !\"", "LF"};
}

void TestGenerator::row() {
    QFETCH(QList<PosColumn>, columns);
    QFETCH(Tokens, tokens);
    Generator g = gen80();
    QCOMPARE(EscPosDecoder::decode(g.row(columns)), tokens);
}

// A second width of 0 stands for no second column. The last row shows that the range error wins
// over the wrong total.
void TestGenerator::rowErrors_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("8 + 5") << 8 << 5 << "Total columns width must be equal to 12";
    QTest::newRow("0 + 12") << 0 << 12 << "Column width must be between 1..12";
    QTest::newRow("13") << 13 << 0 << "Column width must be between 1..12";
}

// Both the building of the columns and the call to row() are inside the try block, because an
// error from either must carry the expected message.
void TestGenerator::rowErrors() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, message);
    Generator g = gen80();
    try {
        QList<PosColumn> cols{PosColumn(QStringLiteral("a"), first)};
        if (second > 0)
            cols.append(PosColumn(QStringLiteral("b"), second));
        (void)g.row(cols);
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    // A column takes either text or encoded bytes; giving both is refused.
    QVERIFY_THROWS_EXCEPTION(PrintError, PosColumn(QStringLiteral("a"), 4, {}, false, QByteArray("b")));
}

// The feed count is a single byte, so 256 and -1 yield no command at all instead of a wrapped
// count.
void TestGenerator::fixedSequences() {
    Generator g = gen80();
    QCOMPARE(g.feed(256), QByteArray());
    QCOMPARE(g.feed(-1), QByteArray());
    // The literal is split because d is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    QCOMPARE(g.feed(2), QByteArray("\x1b"
                                   "d\x02"));
    QCOMPARE(g.emptyLines(0), QByteArray());
    QCOMPARE(g.emptyLines(2), QByteArray("\n\n"));
    // Five line feeds come before the cut command, moving the last printed lines past the blade.
    QCOMPARE(g.cut(), QByteArray("\n\n\n\n\n\x1bi"));
    QCOMPARE(g.reset(), QByteArray("\x1b@"));
    QCOMPARE(EscPosDecoder::decode(g.hr()),
             (Tokens{"POS 0", "KANJI off", "TEXT \"" + QString(48, u'-') + "\"", "LF"}));
    Generator g58(PaperSize::mm58, CapabilityProfile::load());
    QCOMPARE(g58.hr().count('-'), 32);
}

// The Generator keeps a record of the styles in force and sends only differences. The record must
// follow the printer: if reset() did not clear it, the text after a reset would come out plain.
void TestGenerator::styleRecordPersistsAndResets() {
    Generator g = gen80();
    const PosStyles big = kCentre.withSize(2).withUnderline(true);
    (void)g.text(QStringLiteral("a"), big);
    // Same styles again: no alignment, underline or size command, Kanji mode every time.
    QCOMPARE(EscPosDecoder::decode(g.text(QStringLiteral("b"), big)),
             (Tokens{"POS 0", "KANJI off", "TEXT \"b\"", "LF"}));
    // The rule is drawn in default styles, so each of the three styles set before has to be undone
    // first.
    QCOMPARE(EscPosDecoder::decode(g.hr()),
             (Tokens{"POS 0", "ALIGN left", "UNDERLINE off", "SIZE 1x1", "KANJI off",
                     "TEXT \"" + QString(48, u'-') + "\"", "LF"}));
    (void)g.text(QStringLiteral("c"), big);
    (void)g.reset();
    // After reset the printer is back at its defaults, so the styles are sent again.
    QCOMPARE(EscPosDecoder::decode(g.text(QStringLiteral("d"), big)),
             (Tokens{"POS 0", "ALIGN center", "UNDERLINE on", "SIZE 2x2", "KANJI off", "TEXT \"d\"", "LF"}));
}

// Checks the raw bytes of a position: the two bytes ee 01 are low byte first, 0xEE + 256 = 494.
// That is further left than the 506 of a four-character price, as this one has five. The position
// comes before the alignment command.
void TestGenerator::rightAlignedCellBytes() {
    Generator g = gen80();
    const QByteArray bytes = g.row({PosColumn(QString(), 8), PosColumn(QStringLiteral("$12.5"), 4, kRight)});
    QVERIFY2(bytes.contains(QByteArray("\x1b$\xee\x01\x1b"
                                       "a2")),
             bytes.toHex(' ').constData());
}

// Fixed seeds make a failure repeatable, and the row name tells which one to rerun.
void TestGenerator::noTextInjectsCommands_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 42u, 1234u})
        QTest::addRow("seed %u", seed) << seed;
}

// Sends random text through plain, mixed, wide-cell and narrow-cell output and through a label,
// then looks for commands that none of these calls issues itself.
void TestGenerator::noTextInjectsCommands() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QString text;
    for (int i = 0; i < 400; ++i) {
        // Mostly the dangerous ranges: C0/C1 controls, Latin-1, CJK, surrogates, anything.
        const quint32 pick = random.bounded(5);
        // The upper bounds are exclusive: the second range is 0x7F to 0x9F and the fourth 0x4E00
        // to 0x9DFF. The last covers any UTF-16 unit, so unpaired surrogates occur too.
        const char16_t u = pick == 0   ? char16_t(random.bounded(0x20))
                           : pick == 1 ? char16_t(0x7F + random.bounded(0x21))
                           : pick == 2 ? char16_t(random.bounded(0x100))
                           : pick == 3 ? char16_t(0x4E00 + random.bounded(0x5000))
                                       : char16_t(random.bounded(0x10000));
        text.append(QChar(u));
    }
    Generator g = gen80();
    QByteArray all = g.text(text, {}, false) + g.text(text, {}, true);
    all += g.row({PosColumn(text, 8, {}, true), PosColumn(text, 4)});
    for (const QString &token : EscPosDecoder::decode(all)) {
        QVERIFY2(!token.startsWith(QStringLiteral("BYTE")), qPrintable(token));
        QVERIFY2(token != QStringLiteral("INIT") && token != QStringLiteral("CUT") &&
                     !token.startsWith("FEED"),
                 qPrintable(token));
    }
    const QByteArray label = Generator::labelText({{text}});
    for (const QString &token : EscPosDecoder::decodeTspl(label))
        QVERIFY2(!token.contains(QStringLiteral("<control byte>")) &&
                     !token.contains(QStringLiteral("<no CR LF>")),
                 qPrintable(token));
    // One row gives five commands with one line ending each; a sixth would mean that a break in
    // the text had ended its command early.
    QCOMPARE(label.count("\r\n"), 5); // SIZE, GAP, CLS, TEXT, PRINT
}

// Checks the errors for an unknown code page and for a missing default profile.
void TestGenerator::profile() {
    const CapabilityProfile p = CapabilityProfile::load();
    QCOMPARE(p.getCodePageId(QStringLiteral("CP1252")), 16);
    try {
        (void)p.getCodePageId(QStringLiteral("CP999"));
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("Code Page 'CP999' isn't defined for this profile"));
    }
    try {
        (void)CapabilityProfile::load(QStringLiteral(R"({"profiles":{"other":{}}})"));
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(QString::fromStdString(e.what()),
                 QStringLiteral("The CapabilityProfile 'default' does not exist"));
    }
    // A default profile without code pages still loads; the error comes when a text first asks for
    // a code table.
    Generator g(PaperSize::mm80,
                CapabilityProfile::load(QStringLiteral(R"({"profiles":{"default":{"codePages":{}}}})")));
    QVERIFY_THROWS_EXCEPTION(
        PrintError, g.text(QStringLiteral("x"), PosStyles{}.withCodeTable(QStringLiteral("CP1252"))));
}

// Rows are 27 apart from 10 and start again after eight: row 8 is at 199, row 9 at 10. A full
// label ends with PRINT and CLS, so 16 rows do not produce an empty third label, while a
// part-filled one ends with PRINT alone. Size and gap are sent once, at the start.
void TestGenerator::labelText_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<Tokens>("tokens");
    auto text = [](int y, int n) {
        return QStringLiteral("TSPL TEXT 5,%1,\"TSS24.BF2\",0,1,1,\"r%2\"").arg(y).arg(n);
    };
    QTest::newRow("one row") << 1
                             << Tokens{"TSPL SIZE 40 mm,30 mm", "TSPL GAP 2 mm,0 mm", "TSPL CLS", text(10, 1),
                                       "TSPL PRINT 1"};
    Tokens sixteen{"TSPL SIZE 40 mm,30 mm", "TSPL GAP 2 mm,0 mm", "TSPL CLS"};
    for (int i = 0; i < 16; ++i) {
        sixteen.append(text(10 + 27 * (i % 8), i + 1));
        if (i % 8 == 7)
            sixteen << "TSPL PRINT 1"
                    << "TSPL CLS";
    }
    QTest::newRow("16 rows are two labels, row 9 at the top of the second") << 16 << sixteen;
}

void TestGenerator::labelText() {
    QFETCH(int, rows);
    QFETCH(Tokens, tokens);
    QList<LabelTextRow> list;
    for (int i = 1; i <= rows; ++i)
        list.append({QStringLiteral("r%1").arg(i)});
    QCOMPARE(EscPosDecoder::decodeTspl(Generator::labelText(list)), tokens);
}

// A quote is written as \["] so that it cannot end the text argument, CR and LF each become a
// space, and the Chinese character is sent as its two GBK bytes.
void TestGenerator::labelCommands() {
    LabelCmd cmd;
    QCOMPARE(cmd.bytes(), QByteArray());
    cmd.addDirection();
    cmd.addText(37, QStringLiteral("Say \"hi\"\r\n中"));
    QCOMPARE(
        cmd.bytes(),
        QByteArray("DIRECTION 0,0\r\nTEXT 5,37,\"TSS24.BF2\",0,1,1,\"Say \\[\"]hi\\[\"]  \xd6\xd0\"\r\n"));
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
