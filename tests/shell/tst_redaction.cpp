#include "utils/Redaction.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRedaction : public QObject {
    Q_OBJECT
private slots:
    void errorTexts_data();
    void errorTexts();
    void urls_data();
    void urls();
};

void TestRedaction::errorTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("token in a quoted address")
        << u"Error transferring https://api.example.test/account/token/expiration?token=s3cr%2Bt - server replied: Not Found"_s
        << u"Error transferring https://api.example.test/account/token/expiration?token=REDACTED - server replied: Not Found"_s;
    QTest::newRow("every value, names kept")
        << u"GET http://127.0.0.1:8080/a?storeId=42&key=abc&sig=x%3D#frag failed"_s
        << u"GET http://127.0.0.1:8080/a?storeId=REDACTED&key=REDACTED&sig=REDACTED#frag failed"_s;
    QTest::newRow("empty value and a quote after it")
        << u"\"https://h/p?token=\" and 'https://h/q?t=v'"_s
        << u"\"https://h/p?token=REDACTED\" and 'https://h/q?t=REDACTED'"_s;
    QTest::newRow("user and password")
        << u"cannot reach https://staff:pa55@h.test/x"_s << u"cannot reach https://REDACTED@h.test/x"_s;
    QTest::newRow("nothing to hide") << u"Connection refused"_s << u"Connection refused"_s;
}

void TestRedaction::errorTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Redaction::text(text), expected);
}

void TestRedaction::urls_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("query") << QUrl(u"https://h.test/p?token=a%2Bb&n=1"_s)
                           << u"https://h.test/p?token=REDACTED&n=REDACTED"_s;
    QTest::newRow("user info") << QUrl(u"https://u:p@h.test/p"_s) << u"https://REDACTED@h.test/p"_s;
    QTest::newRow("plain") << QUrl(u"https://h.test/p"_s) << u"https://h.test/p"_s;
}

void TestRedaction::urls() {
    QFETCH(QUrl, url);
    QFETCH(QString, expected);
    QCOMPARE(Redaction::url(url), expected);
}

QTEST_GUILESS_MAIN(TestRedaction)
#include "tst_redaction.moc"
