// Reading the payspi records out of transport maps, and their stored JSON forms.
#include "payspi/client/PayspiErrors.h"
#include "payspi/client/SpiEnums.h"
#include "payspi/client/Terminal.h"
#include "payspi/client/TransactionFlowState.h"

#include <QtTest>

using namespace payspi;

namespace {

// The rows below alter this map one key at a time, so a refusal can be put down to that key. The
// "minimal" row proves the map readable as it stands; without that, rows expecting failure could
// pass for the wrong reason.
QVariantMap validTransaction() {
    return QVariantMap{{"posRefId", "ref-1"},
                       {"type", "PURCHASE"},
                       {"amountCents", 100},
                       {"finished", false},
                       {"awaitingGltResponse", false}};
}

// The map is taken by value, so the caller's base stays unchanged for the next row. The choice
// goes by meta type: a default QVariant() has the unknown type, not void, so it is inserted as a
// null entry and the key stays.
QVariantMap with(QVariantMap m, const QString &key, const QVariant &value) {
    if (value.metaType().id() == QMetaType::Void)
        m.remove(key);
    else
        m.insert(key, value);
    return m;
}

const QVariant kRemove = QVariant(QMetaType::fromType<void>());

} // namespace

class TestPayspiRecords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with transactionFlowState() by the _data suffix and runs that slot
    // once for each row. The ok column says whether the map reads without a PayspiParseError.
    void transactionFlowState_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("ok");
        const auto base = validTransaction();
        QTest::newRow("minimal") << base << true;
        QTest::newRow("type ignores case") << with(base, "type", "purchase") << true;
        QTest::newRow("empty type fails") << with(base, "type", "") << false;
        QTest::newRow("unknown type fails") << with(base, "type", "SALE") << false;
        QTest::newRow("no awaitingGltResponse fails") << with(base, "awaitingGltResponse", kRemove) << false;
        // Null is refused for finished but accepted for attemptingToCancel below, so whether null
        // is allowed depends on the key.
        QTest::newRow("null finished fails") << with(base, "finished", QVariant()) << false;
        QTest::newRow("text amount fails") << with(base, "amountCents", "100") << false;
        // The amount is 1099511627776, past the 32-bit range, and must not be refused for its
        // size.
        QTest::newRow("64-bit amount reads") << with(base, "amountCents", qlonglong(1) << 40) << true;
        QTest::newRow("null attemptingToCancel reads")
            << with(base, "attemptingToCancel", QVariant()) << true;
        QTest::newRow("text attemptingToCancel fails") << with(base, "attemptingToCancel", "yes") << false;
        QTest::newRow("null response reads") << with(base, "response", QVariant()) << true;
        QTest::newRow("text response fails") << with(base, "response", "text") << false;
        // A null response reads as no response, but a response that is a map is read further, and
        // its data must be a map too.
        QTest::newRow("response data not a map fails")
            << with(base, "response", QVariantMap{{"data", QVariantList{}}}) << false;
        QTest::newRow("numeric success fails") << with(base, "success", 1) << false;
        QTest::newRow("signature message with a number fails")
            << with(base, "signatureRequiredMessage", QVariantMap{{"receiptToSign", 3}}) << false;
    }
    void transactionFlowState() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, ok);
        bool parsed = true;
        try {
            // Only whether this throws matters, so the record is dropped. Another kind of
            // exception is not caught and does not count as a refusal.
            TransactionFlowState::fromMap(map);
        } catch (const PayspiParseError &) {
            parsed = false;
        }
        QCOMPARE(parsed, ok);
    }

    void transactionFlowStateValues() {
        auto map = validTransaction();
        map.insert("type", "refund");
        map.insert("requestSent", true); // not the reader's key
        map.insert("attemptingToCancel", QVariant());
        map.insert("awaitingSignatureCheck", true);
        map.insert("success", "SUCCESS");
        map.insert("response", QVariantMap{{"id", QVariant()},
                                           {"data", QVariantMap{{"customer_receipt", QVariant()},
                                                                {"merchant_receipt", "COPY"},
                                                                {"host_response_code", "001"}}}});
        map.insert("signatureRequiredMessage", QVariantMap{{"receiptToSign", ""}});
        const auto s = TransactionFlowState::fromMap(map);
        QCOMPARE(s.type, SpiTransactionType::REFUND);
        // The map's requestSent entry is not looked at, so the optional stays empty instead of
        // holding true.
        QVERIFY(!s.isRequestSent.has_value());
        QVERIFY(!s.attemptingToCancel);
        QVERIFY(s.awaitingSignatureCheck);
        QVERIFY(s.response.has_value());
        // A null entry inside data gives an empty optional, while its neighbours in the same map
        // still read.
        QVERIFY(!s.response->customerReceipt().has_value());
        QCOMPARE(s.response->merchantReceipt().value_or(""), QString("COPY"));
        QCOMPARE(s.response->hostResponseCode().value_or(""), QString("001"));
        // The "x" tells an absent value from an empty one: an empty receiptToSign must come back
        // as empty text, and a lost one would show up as "x".
        QCOMPARE(s.signatureRequiredMessage->receiptToSign.value_or("x"), QString());
    }

    void pairingFlowState_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("ok");
        const QVariantMap base{{"message", "Connected!"},
                               {"awaitingCheckFromEftpos", false},
                               {"awaitingCheckFromPos", false},
                               {"confirmationCode", ""},
                               {"finished", true},
                               {"successful", false}};
        QTest::newRow("as sent") << base << true;
        QTest::newRow("null message reads") << with(base, "message", QVariant()) << true;
        QTest::newRow("no successful fails") << with(base, "successful", kRemove) << false;
        QTest::newRow("no awaitingCheckFromPos fails")
            << with(base, "awaitingCheckFromPos", kRemove) << false;
        // The code has to be text, so the integer 12 is refused rather than turned into "12".
        QTest::newRow("numeric code fails") << with(base, "confirmationCode", 12) << false;
    }
    void pairingFlowState() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, ok);
        bool parsed = true;
        try {
            PairingFlowState::fromMap(map);
        } catch (const PayspiParseError &) {
            parsed = false;
        }
        QCOMPARE(parsed, ok);
    }

    void secretsTerminalTenant() {
        QVERIFY_THROWS_EXCEPTION(PayspiParseError, Secrets::fromMap({{"encKey", "a"}}));
        const auto secrets = Secrets::fromMap({{"encKey", "a"}, {"hmacKey", "b"}});
        // QJsonObject keeps its keys sorted, so the compact text does not depend on the order of
        // insertion and can be compared byte for byte.
        QCOMPARE(QJsonDocument(secrets.toJSON()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"encKey":"a","hmacKey":"b"})"));

        // The model is matched without regard to case and written back in the enum's own spelling:
        // "t650p" goes in, "T650P" comes out.
        const auto t650 = Terminal::fromMap({{"model", "t650p"}, {"printable", true}});
        QCOMPARE(t650.model, std::optional(TerminalModel::T650P));
        QCOMPARE(QJsonDocument(t650.toJSON()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"model":"T650P","printable":true})"));
        // An unknown model name leaves the field empty and does not throw, unlike the wrongly
        // typed printable further down.
        const auto unknown = Terminal::fromMap({{"model", "X1"}});
        QVERIFY(!unknown.model.has_value());
        // A terminal with no model stays readable after a round trip.
        const auto back = Terminal::fromMap(unknown.toJSON().toVariantMap());
        QVERIFY(!back.model.has_value());
        QVERIFY_THROWS_EXCEPTION(PayspiParseError, Terminal::fromMap({{"printable", "yes"}}));

        QCOMPARE(Tenant::fromMap({{"code", "c"}, {"name", "n"}}).name, QString("n"));
        QVERIFY_THROWS_EXCEPTION(PayspiParseError, Tenant::fromMap({{"code", "c"}}));
    }

    void enumNames() {
        QCOMPARE(enumName(SpiStatus::PAIRED_CONNECTING), QString("PAIRED_CONNECTING"));
        QCOMPARE(enumName(SpiMethodCallEvents::txFlowStateChanged), QString("txFlowStateChanged"));
        QCOMPARE(enumName(PbLogType::receiveData), QString("receiveData"));
        QCOMPARE(enumFromName<SpiStatus>("paired_connected"), std::optional(SpiStatus::PAIRED_CONNECTED));
        QCOMPARE(enumFromName<SpiTransactionType>("get_last_transaction"),
                 std::optional(SpiTransactionType::GET_LAST_TRANSACTION));
        // A name has to match as a whole: "CONNECTED" is only the tail of PAIRED_CONNECTED and
        // finds nothing.
        QVERIFY(!enumFromName<SpiStatus>("CONNECTED").has_value());
        QVERIFY(!enumFromName<TerminalModel>("").has_value());
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPayspiRecords)
#include "tst_payspi_records.moc"
