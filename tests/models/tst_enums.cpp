/*
 * Pins the names, order, receipt texts, station texts and printed forms of the enumerations
 * against literal lists written here. Qt Test runs a function ending in _data first and then calls
 * its partner once per row, handing over the columns through QFETCH. In the payment table the rows
 * hold only expectations and the test function does the lookups, while the member order and text
 * form rows already carry both the actual and the expected value. The last test needs no table and
 * covers the edges of lookup by index and by name.
 */
#include "models/CatalogueEnums.h"
#include "models/OrderEnums.h"
#include "models/SettingEnums.h"
#include "models/StoreEnums.h"
#include "utils/json/EnumText.h"

#include <QTest>

// Qt Test pairs the slots by name, so X and X_data must be renamed together; without its partner
// the test function would run with no columns for QFETCH to read.
class TstEnums : public QObject {
    Q_OBJECT

private slots:
    void paymentMethodTable_data();
    void paymentMethodTable();
    void memberOrder_data();
    void memberOrder();
    void textForm_data();
    void textForm();
    void readByName();
};

// The position of a row is the index it expects, so the rows must follow the order of the
// enumeration. CASH is 0, STRIPE is 8 and LINKLYCLOUD is 31; a row put in the middle moves the
// expected index of those after it.
void TstEnums::paymentMethodTable_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("station");
    // The two texts vary independently of each other: BANKTRANSFER keeps its own name on the
    // receipt but has station CASH, and ANZPOS keeps its name while the other CARD stations print
    // "Card". The name QRCODE has no underscore, the station text QR_CODE does.
    const struct {
        const char *name, *receipt, *station;
    } rows[] = {
        {"CASH", "CASH", "CASH"},
        {"BANKTRANSFER", "BANKTRANSFER", "CASH"},
        {"PAYONDELIVERY", "PAYONDELIVERY", "CASH"},
        {"SUPERPAY", "SUPERPAY", "QR_CODE"},
        {"SUPERPAYMINIPROGRAM", "Wechat Pay", "QR_CODE"},
        {"SUPERPAYSCANORDER", "SUPERPAYSCANORDER", "QR_CODE"},
        {"SUPERPAYH5", "SUPERPAYH5", "QR_CODE"},
        {"ASSEMBLYPAYMENT", "Card", "CARD"},
        {"STRIPE", "Card", "CARD"},
        {"WINDCAVE", "Card", "CARD"},
        {"ANZPOS", "ANZPOS", "CARD"},
        {"CARD", "Card", "CARD"},
        {"UNKNOWN", "UNKNOWN", "QR_CODE"},
        {"POSTPAY", "POSTPAY", "QR_CODE"},
        {"WXPAY", "WXPAY", "QR_CODE"},
        {"PAYLINX", "PAYLINX", "QR_CODE"},
        {"PAYLINXSCANORDER", "PAYLINXSCANORDER", "QR_CODE"},
        {"PAYLINXMINIPROGRAM", "Wechat Pay", "QR_CODE"},
        {"OMIPAY", "OMIPAY", "QR_CODE"},
        {"OMIPAYMINIPROGRAM", "Wechat Pay", "QR_CODE"},
        {"OMIPAYSCANORDER", "OMIPAYSCANORDER", "QR_CODE"},
        {"NOAHPAY", "NOAHPAY", "QR_CODE"},
        {"CHINAPAY", "CHINAPAY", "QR_CODE"},
        {"QRCODE", "QRCODE", "QR_CODE"},
        {"EZYPAYH5", "EZYPAYH5", "QR_CODE"},
        {"MPAY", "MPAY", "QR_CODE"},
        {"PYNG", "PYNG", "QR_CODE"},
        {"HUEPAY", "HUEPAY", "QR_CODE"},
        {"CHINAPAYH5", "CHINAPAYH5", "QR_CODE"},
        {"CHINAPAYALIPAYH5", "CHINAPAYALIPAYH5", "QR_CODE"},
        {"WINDCAVEH5", "Card", "CARD"},
        {"LINKLYCLOUD", "Card", "CARD"},
    };
    int index = 0;
    for (const auto &r : rows) {
        QTest::newRow(r.name) << index++ << QString::fromLatin1(r.name) << QString::fromLatin1(r.receipt)
                              << QString::fromLatin1(r.station);
    }
    // After the loop the index equals the number of rows, 32. The rows alone would not notice a
    // member added at the end of the enumeration, so this check forces a new row for it.
    QCOMPARE(EnumText<PaymentMethod>::count(), index);
}

void TstEnums::paymentMethodTable() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, receipt);
    QFETCH(QString, station);
    const std::optional<PaymentMethod> m = EnumText<PaymentMethod>::fromIndex(index);
    // Must come before the dereferences below: for an index out of range the optional is empty,
    // and QVERIFY leaves the function at that point.
    QVERIFY(m);
    QCOMPARE(enumName(*m), name);
    // Closes the circle from index to member to name and back to the member. Both sides are
    // optionals, so a name that isn't found shows up as a mismatch.
    QCOMPARE(EnumText<PaymentMethod>::fromName(name), m);
    QCOMPARE(OrderEnums::receiptName(*m), receipt);
    QCOMPARE(OrderEnums::stationMethod(*m), station);
}

// The database stores indexes: the whole member list of every stored enumeration, in order.
void TstEnums::memberOrder_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // The split is on single spaces, so a doubled or trailing space in an expected list would add
    // an empty entry and fail the comparison.
    const auto row = [](const char *tag, const QStringList &names, const QString &expected) {
        QTest::newRow(tag) << names << expected.split(u' ');
    };
    row("OrderType", EnumText<OrderType>::names(), "DINEIN TAKEAWAY DELIVERY ALLTYPE");
    row("OrderStatus", EnumText<OrderStatus>::names(), "PENDING PROCESSING DECLINED CANCELLED COMPLETED");
    row("PaymentStatus", EnumText<PaymentStatus>::names(), "UNPAID PARTIALLYPAID OVERPAID PAID REFUNDED");
    // An index means something only together with its type: REFUNDED is 3 here but 4 in
    // PaymentStatus.
    row("TransactionStatus", EnumText<TransactionStatus>::names(),
        "INITIATED SUCCEEDED WAITINGAPPROVE REFUNDED FAILED CANCELLED REVOKED UNKNOWN");
    // Swapping AUD and NZD would keep the same set of names, yet a stored 1 would then read back
    // as NZD. That is why whole ordered lists are compared.
    row("Currency", EnumText<Currency>::names(), "CNY AUD NZD USD");
    row("OrderItemStatus", EnumText<OrderItemStatus>::names(), "DELETED ADDED");
    row("ModifiedAction", EnumText<ModifiedAction>::names(), "INSERT UPDATE DELETE TRUNCATE");
    row("SyncJobType", EnumText<SyncJobType>::names(), "ORDER TRANSACTION BOOKING DUNMERE");
    row("SyncJobAction", EnumText<SyncJobAction>::names(), "CREATE UPDATE");
    row("SyncJobStatus", EnumText<SyncJobStatus>::names(), "PENDING SUCCEED FAILED");
    row("OrderSource", EnumText<OrderSource>::names(),
        "ORDER_SOURCE_GUEST_APP ORDER_SOURCE_BUSINESS_API ORDER_SOURCE_BUSINESS_BARCODE");
    row("FEStatus", EnumText<FEStatus>::names(), "COLLECTED CANCELLED ELSE");
    // The pieces are joined by the compiler into one string, so each piece but the last needs its
    // trailing space; without it two names would fuse into one entry.
    row("DunmereOrderStatus", EnumText<DunmereOrderStatus>::names(),
        "ORDER_STATUS_UNPAID ORDER_STATUS_PAYING ORDER_STATUS_PAID ORDER_STATUS_CLOSED "
        "ORDER_STATUS_CANCELLED "
        "ORDER_STATUS_EXPIRED ORDER_STATUS_PICKUP_EXPIRED ORDER_STATUS_REFUNDED");
    row("DunmereOrderType", EnumText<DunmereOrderType>::names(),
        "ORDER_TYPE_ONLINE_SHOPPING ORDER_TYPE_PURE_PAYMENT ORDER_TYPE_CHARGE");
    row("ProductType", EnumText<ProductType>::names(), "BASIC OPTIONAL BUNDLE");
    row("ProductStatus", EnumText<ProductStatus>::names(), "DRAFT ACTIVE INACTIVE");
    row("GstOption", EnumText<GstOption>::names(), "FREE INCLUDE EXCLUDE");
    row("MeasureType", EnumText<MeasureType>::names(), "KG UNIT");
    row("MenuType", EnumText<MenuType>::names(), "INTERNAL DELIVERY DINE_IN PANDAS");
    row("LanguageCode", EnumText<LanguageCode>::names(), "ZH_CN EN_US ZH_TC JA KO HI NE VI TH FR DE EL AR");
    row("CardType", EnumText<CardType>::names(), "DEBIT CREDIT");
    row("CardSurchargeType", EnumText<CardSurchargeType>::names(), "UNIT PERCENTAGE");
    row("AdType", EnumText<AdType>::names(), "TEXT IMAGE");
    row("AdStatus", EnumText<AdStatus>::names(), "DRAFT RELEASED CEASED");
    row("WindcaveTxType", EnumText<WindcaveTxType>::names(), "Purchase Auth Refund Status UI Receipt");
    row("DataSyncMode", EnumText<DataSyncMode>::names(), "ONE_MIN TEN_MIN SIX_HOUR ON_9PM ON_4AM");
}

void TstEnums::memberOrder() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QCOMPARE(names, expected);
}

// The expected form is the type name, a dot and the member name. MenuView is checked here although
// it has no row in memberOrder_data.
void TstEnums::textForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cash") << enumText(PaymentMethod::CASH) << "PaymentMethod.CASH";
    QTest::newRow("sync action") << enumText(SyncJobAction::UPDATE) << "SyncJobAction.UPDATE";
    QTest::newRow("dunmere") << enumText(DunmereOrderStatus::ORDER_STATUS_PAID)
                             << "DunmereOrderStatus.ORDER_STATUS_PAID";
    QTest::newRow("product type") << enumText(ProductType::BASIC) << "ProductType.BASIC";
    QTest::newRow("card type") << enumText(CardType::CREDIT) << "CardType.CREDIT";
    QTest::newRow("menu view") << enumText(MenuView::GRID) << "MenuView.GRID";
}

void TstEnums::textForm() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TstEnums::readByName() {
    QCOMPARE(EnumText<PaymentMethod>::index(PaymentMethod::PAYONDELIVERY), 2);
    QCOMPARE(EnumText<PaymentMethod>::fromIndex(31), PaymentMethod::LINKLYCLOUD);
    // 32 is the first index past the last member, LINKLYCLOUD at 31. Both this and a negative
    // index must give an empty optional rather than some member.
    QCOMPARE(EnumText<PaymentMethod>::fromIndex(32), std::nullopt);
    QCOMPARE(EnumText<PaymentMethod>::fromIndex(-1), std::nullopt);
    QCOMPARE(EnumText<PaymentStatus>::fromName(QStringLiteral("PAID")), PaymentStatus::PAID);
    // Lookup by name is case-sensitive unless the caller asks otherwise, so "paid" finds PAID only
    // through the explicit flag below.
    QCOMPARE(EnumText<PaymentStatus>::fromName(QStringLiteral("paid")), std::nullopt);
    QCOMPARE(EnumText<PaymentStatus>::fromName(QStringLiteral("paid"), Qt::CaseInsensitive),
             PaymentStatus::PAID);
}

// Starts the tests without a GUI application, so no display is needed. The .moc include after it
// supplies the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TstEnums)
#include "tst_enums.moc"
