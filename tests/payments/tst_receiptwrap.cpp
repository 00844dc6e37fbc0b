/*
 * Checks wrapReceipt() against exact expected texts at several paper widths, then measures the
 * lines it returned. The rows pin down the rules: a line breaks at a space when it can, a
 * continuation starts with one space, a run without spaces is cut at the width, and existing line
 * breaks stay.
 */
#include "printing/ReceiptWrap.h"

#include <QTest>

class TestReceiptWrap : public QObject {
    Q_OBJECT

private slots:
    void wrap_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("printed");
        // The first three words take 8 + 1 + 8 + 1 + 4 = 22 characters; adding " 123456" would
        // make 29, over 27.
        QTest::newRow("27: the last word moves down") << 27 << "PURCHASE APPROVED AUTH 123456"
                                                      << "PURCHASE APPROVED AUTH\n 123456";
        // "Card number ending 4242 was" is exactly 27 long, so the break falls on the space right
        // after it and no word moves.
        QTest::newRow("27: a space right at the width")
            << 27 << "Card number ending 4242 was charged for the order at Harbour Noodles"
            << "Card number ending 4242 was\n charged for the order at\n Harbour Noodles";
        QTest::newRow("27: short lines stay, line breaks kept") << 27 << "WINDCAVE\n\nTOTAL  $5.00\n"
                                                                << "WINDCAVE\n\nTOTAL  $5.00\n";
        // 9 + 18 + 9 = 36 characters exceed 32. The gap of 18 blanks shrinks to the single blank
        // that opens the next line.
        QTest::newRow("32: an amount stays whole") << 32 << "TOTAL AUD" + QString(18, u' ') + "$1,234.50"
                                                   << "TOTAL AUD\n $1,234.50";
        QTest::newRow("32: exactly the width") << 32 << QString(32, u'=') << QString(32, u'=');
        QTest::newRow("48: no space to break at")
            << 48 << QString(60, u'A') << QString(48, u'A') + "\n " + QString(12, u'A');
        QTest::newRow("48: space just past the width")
            << 48 << QString(48, u'x') + " yy" << QString(48, u'x') + "\n yy";
        // The leading blank counts towards the width, so a continuation holds 47 digits: 48 + 47 +
        // 5 = 100.
        QTest::newRow("48: a long run cut across continuations")
            << 48 << QString(100, u'7')
            << QString(48, u'7') + "\n " + QString(47, u'7') + "\n " + QString(5, u'7');
        // Six blanks and four letters fill the 10. Breaking at one of the leading blanks would
        // print a blank line first, so the word is cut instead.
        QTest::newRow("10: leading blanks do not make an empty line") << 10 << "      abcdefghijk"
                                                                      << "      abcd\n efghijk";
    }
    void wrap() {
        QFETCH(int, width);
        QFETCH(QString, receipt);
        QFETCH(QString, printed);
        const QString out = wrapReceipt(receipt, width);
        QCOMPARE(out, printed);
        for (const QString &line : out.split(u'\n'))
            QVERIFY2(line.size() <= width, qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestReceiptWrap)
#include "tst_receiptwrap.moc"
