/*
 * Checks what the printed documents say and which printers receive them, from an order or plain
 * text down to the bytes that reach a printer. A Rig joins the printer state and manager to fake
 * network and USB printers, and a Print made from it runs one document. The bytes the fakes
 * collect are decoded into readable tokens, then compared with golden texts or searched, while
 * failures are read from the toasts a recording UI keeps. Printers must be added or changed before
 * print() is called, since it hands over a snapshot of the state, and network output is read after
 * the connection has closed.
 */
#include "EscPosDecoder.h"
#include "FakeNetworkPrinter.h"
#include "FakeUsbPrinterChannel.h"
#include "PrintFixtures.h"
#include "PrintTestSupport.h"
#include "printing/Print.h"
#include "printing/PrintAmounts.h"
#include "printing/PrintTime.h"
#include "printing/ReceiptDocument.h"
#include "service/printer/PrinterManager.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"
#include "utils/print/PrintError.h"

#include <QtTest>

#include <map>
#include <memory>

using namespace printfixtures;
using printtest::run;

namespace {

// The build has to define the macro as a string literal, because QStringLiteral accepts nothing
// else.
const QString kGolden = QStringLiteral(VORNEX_GOLDEN_DIR);

// Printers by address, each a fake on 127.0.0.1; an unknown address is dialled where nothing
// listens. Every dialled port is recorded.
struct Rig {
    // The resolver runs at dial time and looks the address up in fakes then, so a fake has to be
    // in the map before the run that dials it. It captures this, which ties the connector to a Rig
    // that stays where it was built.
    Rig() {
        refused = std::make_unique<FakeNetworkPrinter>(FakeNetworkPrinter::Mode::Refuse);
        auto resolve = [this](const TcpPrinterInput &input) {
            // Records the port the printer input asked for, not the fake's own port that is really
            // dialled. This is what lets a test assert 9100 although the fakes listen elsewhere.
            dialledPorts.append(input.port);
            const auto it = fakes.find(input.ipAddress);
            return PrinterEndpoint{QStringLiteral("127.0.0.1"),
                                   it == fakes.end() ? refused->port() : it->second->port()};
        };
        // Ownership passes to the connector below; the raw pointer is kept so that tests can set
        // replies and read calls. It is valid while manager lives.
        usb = new FakeUsbPrinterChannel;
        manager = std::make_unique<PrinterManager>(
            std::make_unique<TcpPrinterConnector>(resolve),
            std::make_unique<UsbPrinterConnector>(std::unique_ptr<UsbPrinterChannel>(usb)));
        state = std::make_unique<PrinterState>(prefs, manager.get());
    }

    // Creates the fake on first use and returns the same one afterwards. Asking for an address
    // nobody printed to is therefore harmless: it gives a fake with no connections.
    FakeNetworkPrinter &fake(const QString &address) {
        auto &slot = fakes[address];
        if (!slot)
            slot = std::make_unique<FakeNetworkPrinter>();
        return *slot;
    }
    // An address starting with "down" gets no fake, so dialling it ends at the refusing port. The
    // reference returned points at the entry held by the state, not at the argument, so it should
    // not be kept across a later add().
    CustomerPrinter &add(CustomerPrinter p) {
        if (p.type == PrinterType::network && p.ipAddress && !p.ipAddress->startsWith(QStringLiteral("down")))
            fake(*p.ipAddress);
        state->addPrinter(p);
        return const_cast<CustomerPrinter &>(state->printers().last());
    }
    // Takes the state as it is at this call, so a test builds a new Print after changing printers.
    // Leaving the argument out uses the fixture store, while std::nullopt means no store at all.
    Print print(std::optional<StoreDetail> s = store()) {
        return Print(ui, state->snapshot(), std::move(s), sydney());
    }

    // Members are destroyed in reverse order: state goes before the manager it points to, and the
    // manager with its connectors goes before the fakes they dial. Keep that order when adding a
    // member.
    std::map<QString, std::unique_ptr<FakeNetworkPrinter>> fakes;
    std::unique_ptr<FakeNetworkPrinter> refused;
    QList<quint16> dialledPorts;
    FakeUsbPrinterChannel *usb;
    Preferences prefs;
    std::unique_ptr<PrinterManager> manager;
    std::unique_ptr<PrinterState> state;
    printtest::RecordingUi ui;
};

// Waits until the given number of connections has closed, since bytes may still be on their way
// before that. On a timeout it returns a marker token, which makes the caller's comparison fail
// with a readable reason. The bytes of the connections are decoded as one stream, so two documents
// on one printer come back as one list.
QStringList tokensOf(FakeNetworkPrinter &printer, int connections = 1) {
    if (!printer.waitForClosed(connections))
        return {QStringLiteral("<connection not closed>")};
    return EscPosDecoder::decode(printer.allBytes());
}

// Both settings are optional on purpose: an unset switch is a different case from false, and an
// unset zone list differs from an empty one.
CustomerPrinter labelPrinter(const QString &name, std::optional<bool> noZone,
                             std::optional<QList<PrintZone>> zones) {
    CustomerPrinter p;
    p.name = name;
    p.type = PrinterType::usb;
    p.printTypes = QList<PrintType>{PrintType::LABEL};
    p.printNoZoneItems = noZone;
    p.printZones = std::move(zones);
    return p;
}

// Gives each zone the same uuid, so a match against an order line can come only from the name.
QList<PrintZone> zones(QStringList names) {
    QList<PrintZone> out;
    for (const QString &n : names)
        out.append(PrintZone{QStringLiteral("other-uuid"), n});
    return out;
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table whose rows are fed one by one to the slot of the same name.
class TestDocuments : public QObject {
    Q_OBJECT
private slots:
    void receiptGolden();
    void receiptWrappingGolden();
    void amounts_data();
    void amounts();
    void clockAndDay_data();
    void clockAndDay();
    void receiptTotals_data();
    void receiptTotals();
    void receiptPlaces_data();
    void receiptPlaces();
    void receiptFailsWithoutStoreAddress();
    void anyTextPrints();
    void kitchenGolden();
    void kitchenTicketChoice_data();
    void kitchenTicketChoice();
    void labelsGolden();
    void labelNumbers_data();
    void labelNumbers();
    void labelRunPassesOverWhatItCannotDrive();
    void terminalReceiptAndTestPage();
    void printTestResults();
    void unreachablePrinterDoesNotStopTheNext();
    void documentThePrinterDidNotTakeIsReported();
    void printerThatResetsFailsItsRun();
    void eachDocumentItsOwnRun();
    void runsStartedTogetherTakeTurns();
};

// Follows a receipt the whole way from Print to the bytes a network printer received. The toast
// check comes first, so a failed run is reported as such and not as a puzzling golden difference.
void TestDocuments::receiptGolden() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE}));
    run(rig.print().printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts, QStringList());
    const QString diff = EscPosDecoder::compareGolden(kGolden, QStringLiteral("receipt_takeaway"),
                                                      tokensOf(rig.fake(QStringLiteral("10.0.0.1"))));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(rig.dialledPorts, QList<quint16>{9100});
}

// Builds the document directly with a Generator, without Rig or connection, because only the line
// breaking of long texts matters here.
void TestDocuments::receiptWrappingGolden() {
    Generator g(PaperSize::mm80, CapabilityProfile::load());
    const StoreDetail s = store();
    const QByteArray bytes = ReceiptDocument::build(g, longLines(), &s, sydney());
    const QString diff = EscPosDecoder::compareGolden(kGolden, QStringLiteral("receipt_wrapping"),
                                                      EscPosDecoder::decode(bytes));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The short form drops a trailing zero but keeps at least one decimal: 1250 cents give 12.5, 1200
// give 12.0, and 5 stay 0.05. The other form keeps two decimals throughout.
void TestDocuments::amounts_data() {
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<QString>("twoDecimals");
    QTest::newRow("zero") << qint64(0) << "0.0"
                          << "0.00";
    QTest::newRow("cents only") << qint64(5) << "0.05"
                                << "0.05";
    QTest::newRow("tens of cents") << qint64(1250) << "12.5"
                                   << "12.50";
    QTest::newRow("whole") << qint64(1200) << "12.0"
                           << "12.00";
    QTest::newRow("negative") << qint64(-150) << "-1.5"
                              << "-1.50";
    QTest::newRow("negative cents") << qint64(-5) << "-0.05"
                                    << "-0.05";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758.07"
                             << "92233720368547758.07";
    // The lowest qint64 has no positive counterpart, so code that negated the cents before
    // splitting them would overflow here.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-92233720368547758.08"
                                   << "-92233720368547758.08";
}

void TestDocuments::amounts() {
    QFETCH(qint64, cents);
    QFETCH(QString, shortForm);
    QFETCH(QString, twoDecimals);
    QCOMPARE(PrintAmounts::shortForm(cents), shortForm);
    QCOMPARE(PrintAmounts::twoDecimals(cents), twoDecimals);
}

// Times go in as UTC and come out as Sydney wall-clock time, hour first and then day and month. On
// 14 March the offset is 11 hours, so 01:05 becomes 12:05.
void TestDocuments::clockAndDay_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("printed");
    const auto utc = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
    };
    QTest::newRow("summer time") << utc(3, 14, 1, 5) << "12:05 14/03";
    // These two rows are one minute apart on either side of the clock change: 15:59 UTC plus 11
    // hours is 02:59, and 16:00 UTC plus 10 hours is 02:00. A fixed offset would fail one of them.
    QTest::newRow("last minute of summer time") << utc(4, 4, 15, 59) << "02:59 05/04";
    QTest::newRow("first minute of standard time") << utc(4, 4, 16, 0) << "02:00 05/04";
    QTest::newRow("midnight, new year") << utc(12, 31, 13, 0) << "00:00 01/01";
    // An invalid QDateTime must give an empty string rather than a made-up time.
    QTest::newRow("no time") << QDateTime() << "";
}

void TestDocuments::clockAndDay() {
    QFETCH(QDateTime, at);
    QFETCH(QString, printed);
    QCOMPARE(PrintTime::clockAndDay(at, sydney()), printed);
}

// Amounts are in cents. When a surcharge is added the total shows two decimals, 2000 + 150 giving
// $21.50; without one it uses the short form, 2000 giving $20.0. The surcharge itself uses the
// short form, as in $1.5.
void TestDocuments::receiptTotals_data() {
    QTest::addColumn<QList<Transaction>>("transactions");
    QTest::addColumn<PaymentStatus>("status");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("surcharge"); // "" when there is no surcharge line
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("payment"); // "" when there is no payment line

    const auto ok = TransactionStatus::SUCCEEDED;
    QTest::newRow("terminal surcharge")
        << QList<Transaction>{transaction(PaymentMethod::ASSEMBLYPAYMENT, ok, 150)} << PaymentStatus::PAID
        << qint64(2000) << "Card Surcharge: $1.5"
        << "Total: $21.50"
        << "Payment: Card";
    // A succeeded terminal payment prints the surcharge line even when no surcharge was recorded,
    // and then as $0.00. Compare the card row with fee 0 below, which prints no such line.
    QTest::newRow("terminal without surcharge")
        << QList<Transaction>{transaction(PaymentMethod::ASSEMBLYPAYMENT, ok)} << PaymentStatus::PAID
        << qint64(2000) << "Card Surcharge: $0.00"
        << "Total: $20.0"
        << "Payment: Card";
    // The failed transaction carries 150 cents, yet neither the total nor the payment line may
    // show any trace of it.
    QTest::newRow("failed terminal payment is not counted")
        << QList<Transaction>{transaction(PaymentMethod::ASSEMBLYPAYMENT, TransactionStatus::FAILED, 150)}
        << PaymentStatus::UNPAID << qint64(2000) << ""
        << "Total: $20.0"
        << "Payment: Unpaid";
    QTest::newRow("card trade fee") << QList<Transaction>{transaction(PaymentMethod::CARD, ok, std::nullopt,
                                                                      30)}
                                    << PaymentStatus::PAID << qint64(1000) << "Card Surcharge: $0.3"
                                    << "Total: $10.30"
                                    << "Payment: Card";
    QTest::newRow("card trade fee 0")
        << QList<Transaction>{transaction(PaymentMethod::CARD, ok, std::nullopt, 0)} << PaymentStatus::PAID
        << qint64(1000) << ""
        << "Total: $10.0"
        << "Payment: Card";
    QTest::newRow("pay later") << QList<Transaction>{transaction(PaymentMethod::PAYONDELIVERY,
                                                                 TransactionStatus::INITIATED)}
                               << PaymentStatus::UNPAID << qint64(1234) << ""
                               << "Total: $12.34"
                               << "Payment: Pay Later";
    QTest::newRow("wallet") << QList<Transaction>{transaction(PaymentMethod::OMIPAYMINIPROGRAM, ok)}
                            << PaymentStatus::OVERPAID << qint64(5) << ""
                            << "Total: $0.05"
                            << "Payment: Wechat Pay";
    QTest::newRow("refunded has no payment line")
        << QList<Transaction>{} << PaymentStatus::REFUNDED << qint64(1200) << ""
        << "Total: $12.0"
        << "";
}

// Puts the row's payment data into the same take-away order, so that differences on paper come
// from those three fields alone.
void TestDocuments::receiptTotals() {
    QFETCH(QList<Transaction>, transactions);
    QFETCH(PaymentStatus, status);
    QFETCH(qint64, amount);
    QFETCH(QString, surcharge);
    QFETCH(QString, total);
    QFETCH(QString, payment);
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE}));
    Order order = takeAway();
    order.transactions = transactions;
    order.paymentStatus = status;
    order.amount = amount;
    run(rig.print().printOrder(order));
    const QStringList tokens = tokensOf(rig.fake(QStringLiteral("10.0.0.1")));
    const auto texts = tokens.filter(QStringLiteral("TEXT \""));
    // Comparing the filtered list with a one-element list checks the count as well as the wording:
    // a second surcharge line would fail, and so would a line where none belongs.
    QCOMPARE(texts.filter(QStringLiteral("Card Surcharge")),
             surcharge.isEmpty() ? QStringList() : QStringList{"TEXT \"" + surcharge + "\""});
    QCOMPARE(texts.filter(QStringLiteral("Total: ")), QStringList{"TEXT \"" + total + "\""});
    QCOMPARE(texts.filter(QStringLiteral("Payment: ")),
             payment.isEmpty() ? QStringList() : QStringList{"TEXT \"" + payment + "\""});
    // The total line is the one underlined.
    const qsizetype at = tokens.indexOf("TEXT \"" + total + "\"");
    // Style commands precede the text they apply to, in the order underline, size, Kanji mode, so
    // the underline command is found within the three tokens before the total. The comparison of
    // the total line above has already established that the index is valid.
    QVERIFY(tokens.mid(at - 3, 3).contains(QStringLiteral("UNDERLINE on")));
}

// A take-away order prints its fixed wording even if a table is set. For dine-in, an absent and an
// empty table code both print a single space, so the line is still there.
void TestDocuments::receiptPlaces_data() {
    QTest::addColumn<OrderType>("type");
    QTest::addColumn<std::optional<QString>>("table");
    QTest::addColumn<QString>("place");
    QTest::newRow("take-away whatever its table")
        << OrderType::TAKEAWAY << std::optional<QString>("T1") << "Take-Away";
    QTest::newRow("dine-in at a table") << OrderType::DINEIN << std::optional<QString>("T1") << "T1";
    QTest::newRow("dine-in without a table") << OrderType::DINEIN << std::optional<QString>() << " ";
    QTest::newRow("dine-in with an empty table") << OrderType::DINEIN << std::optional<QString>("") << " ";
}

// Looks for the place in the ten tokens before the order number, which ties it to the heading and
// keeps the same words elsewhere on the receipt from satisfying the test.
void TestDocuments::receiptPlaces() {
    QFETCH(OrderType, type);
    QFETCH(std::optional<QString>, table);
    QFETCH(QString, place);
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE}));
    Order order = takeAway();
    order.type = type;
    order.tableCode = table;
    run(rig.print().printOrder(order));
    const QStringList tokens = tokensOf(rig.fake(QStringLiteral("10.0.0.1")));
    const qsizetype number = tokens.indexOf(QStringLiteral("TEXT \"# K57\""));
    QVERIFY(number > 0);
    QVERIFY2(tokens.mid(number - 10, 10).contains("TEXT \"" + place + "\""),
             qPrintable(tokens.mid(number - 10, 10).join(u'|')));
}

// An address without a post code fails the receipt on both printers, giving one toast each. A
// missing store does the same, which brings the count to four.
void TestDocuments::receiptFailsWithoutStoreAddress() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE}));
    rig.add(networkPrinter(QStringLiteral("10.0.0.2"), {PrintType::INVOICE}));
    StoreDetail incomplete = store();
    incomplete.address.postCode.reset();
    run(rig.print(incomplete).printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts, (QStringList{Print::kPrintError, Print::kPrintError}));
    QCOMPARE(rig.ui.lastPosition, ToastPosition::Bottom);
    QCOMPARE(rig.ui.lastDurationMs, 3000);
    // The connection was opened and closed without a byte sent, so a document that cannot be built
    // leaves no half receipt on paper.
    QVERIFY(rig.fake(QStringLiteral("10.0.0.1")).waitForClosed(1));
    QCOMPARE(rig.fake(QStringLiteral("10.0.0.1")).allBytes(), QByteArray());
    run(rig.print(std::nullopt).printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts.size(), 4);
}

// Feeds hostile text through each free-text field used by the receipt and the kitchen ticket, then
// checks that none of it arrives as a printer command.
void TestDocuments::anyTextPrints() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE, PrintType::ORDER}));
    // Holds command sequences, quotes, characters that Latin-1 or GBK lack, line breaks and a tab.
    // The 70 letters at the end exceed a 48-character line and force wrapping.
    const QString nasty = QStringLiteral("\x1b@\x1d!\x11\"Quote\" 😀 ก 中文 \r\n\t") + QString(70, u'W');
    Order order = takeAway();
    order.items[0].product.name = nasty;
    order.items[0].note = nasty;
    order.clientNote = nasty;
    order.takeAwayDetail->customerName = nasty;
    order.tableCode = nasty;
    order.type = OrderType::DINEIN;
    StoreDetail s = store();
    s.abn = nasty;
    s.address.city = nasty;
    // Changes the stored printer in place; this has to happen before rig.print() takes its
    // snapshot.
    CustomerPrinter &printer = const_cast<CustomerPrinter &>(rig.state->printers()[0]);
    printer.printNoZoneItems = true;
    printer.printZones = zones({"Bar", "Kitchen"});
    run(rig.print(s).printOrder(order));
    run(rig.print(s).printKitchenOrder(order));
    QCOMPARE(rig.ui.toasts, QStringList());
    // The receipt and the kitchen order are separate runs with a connection each, so two closings
    // must be awaited.
    const QStringList tokens = tokensOf(rig.fake(QStringLiteral("10.0.0.1")), 2);
    // An INIT token would mean that the ESC @ inside the text got through as a printer reset.
    for (const QString &t : tokens)
        QVERIFY2(!t.startsWith(QStringLiteral("BYTE")) && t != QStringLiteral("INIT"), qPrintable(t));
    QCOMPARE(tokens.count(QStringLiteral("CUT")), 1 + 3); // the receipt, then three zone tickets
    QVERIFY(tokens.join(u'\n').contains(QStringLiteral("中文")));
}

// Covers a printer that takes one named zone and also the lines without a zone, including a note
// in two scripts and a chosen option with a price.
void TestDocuments::kitchenGolden() {
    Rig rig;
    CustomerPrinter p = networkPrinter(QStringLiteral("10.0.0.3"), {PrintType::ORDER});
    p.printNoZoneItems = true;
    p.printZones = zones({"Kitchen"});
    rig.add(p);
    Order order = takeAway();
    order.items.append(line(QStringLiteral("Spring Roll"), 400, 3, QStringLiteral("Kitchen"), std::nullopt,
                            QStringLiteral("no chilli 不要辣")));
    order.items[2].options =
        QList<OptionState>{option(QStringLiteral("Size"), {value(QStringLiteral("Large"), 150, 1)})};
    run(rig.print().printKitchenOrder(order));
    QCOMPARE(rig.ui.toasts, QStringList());
    const QString diff = EscPosDecoder::compareGolden(kGolden, QStringLiteral("kitchen_zones"),
                                                      tokensOf(rig.fake(QStringLiteral("10.0.0.3"))));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A ticket is counted by its CUT token. The switch adds a ticket for lines without a zone to those
// for the matching zones, so Kitchen plus the switch gives 2 and Kitchen alone gives 1.
void TestDocuments::kitchenTicketChoice_data() {
    QTest::addColumn<std::optional<bool>>("noZone");
    QTest::addColumn<std::optional<QList<PrintZone>>>("printerZones");
    QTest::addColumn<int>("tickets");
    QTest::addColumn<QStringList>("toasts");
    using Zones = std::optional<QList<PrintZone>>;
    QTest::newRow("zone and no-zone")
        << std::optional<bool>(true) << Zones(zones({"Kitchen"})) << 2 << QStringList();
    QTest::newRow("zone only") << std::optional<bool>(false) << Zones(zones({"Kitchen"})) << 1
                               << QStringList();
    // Two zones give two tickets even though the order has two Bar lines with different uuids.
    // Grouping by uuid would split Bar and give three.
    QTest::newRow("same name, other uuid, one ticket")
        << std::optional<bool>(false) << Zones(zones({"Bar", "Kitchen"})) << 2 << QStringList();
    // Matching nothing is no error: the run connects, sends no ticket and shows no toast.
    QTest::newRow("no match: an empty send")
        << std::optional<bool>(false) << Zones(zones({"Patio"})) << 0 << QStringList();
    // An unset zone list or switch makes the ticket fail with a print error, unlike a list that
    // merely matches nothing.
    QTest::newRow("no zone list") << std::optional<bool>(true) << Zones() << 0
                                  << QStringList{Print::kPrintError};
    QTest::newRow("no switch") << std::optional<bool>() << Zones(zones({"Kitchen"})) << 0
                               << QStringList{Print::kPrintError};
}

void TestDocuments::kitchenTicketChoice() {
    QFETCH(std::optional<bool>, noZone);
    QFETCH(std::optional<QList<PrintZone>>, printerZones);
    QFETCH(int, tickets);
    QFETCH(QStringList, toasts);
    Rig rig;
    CustomerPrinter p = networkPrinter(QStringLiteral("10.0.0.3"), {PrintType::ORDER});
    p.printNoZoneItems = noZone;
    p.printZones = printerZones;
    rig.add(p);
    Order order = takeAway();
    // A second Bar line whose zone has another uuid joins the same ticket.
    order.items.append(line(QStringLiteral("Latte"), 500, 1, QStringLiteral("Bar")));
    order.items.last().printZone->uuid = QStringLiteral("different");
    run(rig.print().printKitchenOrder(order));
    QCOMPARE(rig.ui.toasts, toasts);
    const QStringList tokens = tokensOf(rig.fake(QStringLiteral("10.0.0.3")));
    QCOMPARE(tokens.count(QStringLiteral("CUT")), tickets);
    // One connection is expected in each row, including those that print nothing or fail, since
    // the printer is dialled before the tickets turn out empty or impossible.
    QCOMPARE(rig.fake(QStringLiteral("10.0.0.3")).connections().size(), 1);
}

// Covers a label too long for one sheet, and the order of calls on the USB channel: connect first,
// close last.
void TestDocuments::labelsGolden() {
    Rig rig;
    rig.add(labelPrinter(QStringLiteral("Labels"), true, zones({"Bar"})));
    Order order = takeAway();
    order.orderNumber = 1234;
    // Six chosen values and a note make 9 rows: two labels in one send.
    order.items[0].options->append(
        option(QStringLiteral("More"),
               {value(QStringLiteral("Vanilla"), 60, 1), value(QStringLiteral("Caramel"), 60, 1),
                value(QStringLiteral("Ice \"cold\""), 0, 3)}));
    // The quotes in the option above also check escaping, because label text is itself enclosed in
    // quotes.
    order.items[0].options->append(option(QStringLiteral("Lid"), {value(QStringLiteral("Flat"), 0, 1)}));
    run(rig.print().printOrderLabel(order));
    QCOMPARE(rig.ui.toasts, QStringList());
    // Marks where each send begins, so the golden text also fixes how labels are divided among
    // sends and not just their content.
    QStringList tokens;
    for (const QByteArray &send : rig.usb->printed())
        tokens << QStringLiteral("--- send") << EscPosDecoder::decodeTspl(send);
    QCOMPARE(rig.usb->methods().first(), QStringLiteral("connectPrinter"));
    QCOMPARE(rig.usb->methods().mid(rig.usb->methods().size() - 1), QStringList{"close"});
    const QString diff = EscPosDecoder::compareGolden(kGolden, QStringLiteral("labels"), tokens);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The head shows the last three digits of the order number padded to four: 1234 becomes 0234, 7
// becomes 0007 and 2000 becomes 0000. Units are counted across the order's lines, so quantities 2
// and 1 give three labels, and a line with quantity 0 adds none.
void TestDocuments::labelNumbers_data() {
    QTest::addColumn<int>("orderNumber");
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<QStringList>("heads");
    QTest::newRow("2 + 1 units") << 1234 << QList<int>{2, 1}
                                 << QStringList{"0234 12:05        [1/3]", "0234 12:05        [2/3]",
                                                "0234 12:05        [3/3]"};
    QTest::newRow("short number") << 7 << QList<int>{1} << QStringList{"0007 12:05        [1/1]"};
    QTest::newRow("number 2000") << 2000 << QList<int>{1, 0} << QStringList{"0000 12:05        [1/1]"};
}

// The printer has no zones but its switch is on, which is enough for these lines to be printed.
void TestDocuments::labelNumbers() {
    QFETCH(int, orderNumber);
    QFETCH(QList<int>, quantities);
    QFETCH(QStringList, heads);
    Rig rig;
    rig.add(labelPrinter(QStringLiteral("Labels"), true, zones({})));
    Order order = takeAway();
    order.orderNumber = orderNumber;
    order.items.clear();
    for (int q : quantities)
        order.items.append(line(QStringLiteral("Tea"), 300, q));
    run(rig.print().printOrderLabel(order));
    QStringList got;
    for (const QByteArray &send : rig.usb->printed()) {
        const QStringList lines = EscPosDecoder::decodeTspl(send);
        QCOMPARE(lines.size(), 14); // DIRECTION, SIZE, GAP, CLS, 8 rows, PRINT, CLS and nothing else
        // Token 4 is the first text row, after DIRECTION, SIZE, GAP and CLS. Split at the quotes,
        // part 1 is the font name and part 3 is the printed text.
        got << lines[4].section(u'"', 3, 3);
    }
    QCOMPARE(got, heads);
}

// Puts three printers that cannot do the job ahead of one that can. They produce two toasts
// between them, because a printer without print types is passed over silently, and the run still
// reaches the last one.
void TestDocuments::labelRunPassesOverWhatItCannotDrive() {
    Rig rig;
    CustomerPrinter sunmi = labelPrinter(QStringLiteral("Sunmi"), true, zones({}));
    sunmi.type = PrinterType::sunmi;
    rig.add(sunmi);
    CustomerPrinter noTypes = labelPrinter(QStringLiteral("Manual"), true, zones({}));
    noTypes.printTypes.reset();
    rig.add(noTypes);
    rig.add(labelPrinter(QStringLiteral("No switch"), std::nullopt, zones({})));
    rig.add(labelPrinter(QStringLiteral("Good"), true, zones({"Bar", "Kitchen"})));
    run(rig.print().printOrderLabel(takeAway()));
    QCOMPARE(rig.ui.toasts, (QStringList{Print::kConnectError, Print::kLabelError}));
    QCOMPARE(rig.usb->printed().size(), 4); // 2 + 1 + 1 units, all on the last printer
    QCOMPARE(rig.usb->calls.last().method, QStringLiteral("close"));
}

// The slip goes to the printer with the EFTPOS type. Its text mixes both kinds of line ending and
// has a euro sign, so the golden text fixes how those are printed.
void TestDocuments::terminalReceiptAndTestPage() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.4"), {PrintType::EFTPOS}));
    rig.add(networkPrinter(QStringLiteral("10.0.0.5"), {PrintType::INVOICE}));
    run(rig.print().printPaymentReceipt(QStringLiteral("CUSTOMER COPY\r\nAPPROVED\nTOTAL AUD 12.50 €")));
    // Has to be checked before the test page, which connects to this same printer.
    QVERIFY(rig.fake(QStringLiteral("10.0.0.5")).connections().isEmpty());
    QStringList tokens = tokensOf(rig.fake(QStringLiteral("10.0.0.4")));
    // The test page goes to the printer passed in, whatever its print types are.
    QVERIFY(run(rig.print().printTest(rig.state->printers()[1])));
    tokens << QStringLiteral("--- test page") << tokensOf(rig.fake(QStringLiteral("10.0.0.5")));
    QCOMPARE(rig.ui.toasts, QStringList());
    const QString diff = EscPosDecoder::compareGolden(kGolden, QStringLiteral("terminal_and_test"), tokens);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The answer depends on the kind of printer: an unreachable one gives false and a toast, sunmi
// gives true, and bluetooth gives false. One dialled port in total shows that the last two were
// never tried over the network.
void TestDocuments::printTestResults() {
    Rig rig;
    QVERIFY(!run(rig.print().printTest(networkPrinter(QStringLiteral("down.1"), {}))));
    QCOMPARE(rig.ui.toasts, QStringList{Print::kConnectError});
    CustomerPrinter sunmi = networkPrinter(QStringLiteral("s"), {});
    sunmi.type = PrinterType::sunmi;
    QVERIFY(run(rig.print().printTest(sunmi)));
    CustomerPrinter bluetooth = networkPrinter(QStringLiteral("b"), {});
    bluetooth.type = PrinterType::bluetooth;
    QVERIFY(!run(rig.print().printTest(bluetooth)));
    QCOMPARE(rig.ui.toasts.size(), 2);
    QCOMPARE(rig.dialledPorts.size(), 1);
}

// Of five printers, the unreachable one, the one without an address and the bluetooth one each
// cause a toast, while the other two print. Three dials are expected because a missing address and
// bluetooth are turned down before dialling.
void TestDocuments::unreachablePrinterDoesNotStopTheNext() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("down.1"), {PrintType::INVOICE}));
    CustomerPrinter odd = networkPrinter(QStringLiteral("10.0.0.2"), {PrintType::INVOICE});
    odd.port = 9200; // shown only: printers are dialled on 9100
    rig.add(odd);
    CustomerPrinter noAddress = networkPrinter(QStringLiteral("x"), {PrintType::INVOICE});
    noAddress.ipAddress.reset();
    rig.add(noAddress);
    CustomerPrinter bluetooth = networkPrinter(QStringLiteral("y"), {PrintType::INVOICE});
    bluetooth.type = PrinterType::bluetooth;
    rig.add(bluetooth);
    rig.add(networkPrinter(QStringLiteral("10.0.0.3"), {PrintType::INVOICE}));
    run(rig.print().printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts, QStringList(3, Print::kConnectError));
    QCOMPARE(rig.dialledPorts, (QList<quint16>{9100, 9100, 9100}));
    // The printer with the odd port setting must receive exactly the same receipt as the ordinary
    // one.
    QCOMPARE(tokensOf(rig.fake(QStringLiteral("10.0.0.2"))), tokensOf(rig.fake(QStringLiteral("10.0.0.3"))));
    QVERIFY(tokensOf(rig.fake(QStringLiteral("10.0.0.3"))).contains(QStringLiteral("TEXT \"TAX INVOICE\"")));
}

// The connection works here but the channel accepts nothing, which has to be reported as a print
// error and not as a connection error.
void TestDocuments::documentThePrinterDidNotTakeIsReported() {
    Rig rig;
    CustomerPrinter usb;
    usb.name = QStringLiteral("USB-1");
    usb.type = PrinterType::usb;
    usb.printTypes = QList<PrintType>{PrintType::INVOICE};
    rig.add(usb);
    rig.add(networkPrinter(QStringLiteral("10.0.0.3"), {PrintType::INVOICE}));
    // Makes the fake channel answer 0 to printBytes, the reply under test.
    rig.usb->replies.insert(QStringLiteral("printBytes"), 0);
    run(rig.print().printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts, QStringList{Print::kPrintError});
    // The next printer still gets its receipt.
    QVERIFY(tokensOf(rig.fake(QStringLiteral("10.0.0.3"))).contains(QStringLiteral("TEXT \"TAX INVOICE\"")));
}

// A connection that is accepted and then reset counts as a lost document: the toast is the print
// error, and the next printer is still served.
void TestDocuments::printerThatResetsFailsItsRun() {
    Rig rig;
    // Placed in the map before add(), because fake() creates an ordinary printer only where the
    // slot is still empty.
    rig.fakes[QStringLiteral("10.0.0.7")] =
        std::make_unique<FakeNetworkPrinter>(FakeNetworkPrinter::Mode::ResetAtOnce);
    rig.add(networkPrinter(QStringLiteral("10.0.0.7"), {PrintType::INVOICE}));
    rig.add(networkPrinter(QStringLiteral("10.0.0.8"), {PrintType::INVOICE}));
    run(rig.print().printOrder(takeAway()));
    QCOMPARE(rig.ui.toasts, QStringList{Print::kPrintError});
    QVERIFY(tokensOf(rig.fake(QStringLiteral("10.0.0.8"))).contains(QStringLiteral("TEXT \"TAX INVOICE\"")));

    // The test page reports the lost page to the settings screen instead of answering true.
    QVERIFY_THROWS_EXCEPTION(PrintError, run(rig.print().printTest(rig.state->printers()[0])));
    // The receipt and the test page each opened a connection of their own, so the earlier failure
    // did not block the second attempt.
    QCOMPARE(rig.fake(QStringLiteral("10.0.0.7")).connections().size(), 2);
}

// Each run selects printers by document type. The first printer has two of the three types and
// gets two connections; the label run finds nobody, and neither that nor the two undialled
// printers may raise a toast.
void TestDocuments::eachDocumentItsOwnRun() {
    Rig rig;
    rig.add(networkPrinter(QStringLiteral("10.0.0.1"), {PrintType::INVOICE, PrintType::ORDER}));
    CustomerPrinter manual = networkPrinter(QStringLiteral("10.0.0.2"), {});
    manual.printTypes.reset();
    rig.add(manual);
    CustomerPrinter sunmi = networkPrinter(QStringLiteral("10.0.0.6"), {PrintType::INVOICE});
    sunmi.type = PrinterType::sunmi;
    rig.add(sunmi);
    Order order = takeAway();
    run(rig.print().printOrder(order));
    run(rig.print().printKitchenOrder(order));
    run(rig.print().printOrderLabel(order));
    QVERIFY(rig.fake(QStringLiteral("10.0.0.1")).waitForClosed(2));
    QCOMPARE(rig.fake(QStringLiteral("10.0.0.1")).connections().size(), 2);
    QVERIFY(rig.fake(QStringLiteral("10.0.0.2")).connections().isEmpty());
    QVERIFY(rig.fake(QStringLiteral("10.0.0.6")).connections().isEmpty());
    QCOMPARE(rig.ui.toasts, QStringList());
}

// Starts two runs that need the one USB channel and checks from its call log that the first
// finishes printing on its printer before the second begins on another.
void TestDocuments::runsStartedTogetherTakeTurns() {
    Rig rig;
    // Delayed answers leave the first run suspended while the second starts; with immediate
    // answers the two might never overlap.
    rig.usb->answerLater = true;
    CustomerPrinter slipPrinter = labelPrinter(QStringLiteral("Slip"), true, zones({}));
    slipPrinter.printTypes = QList<PrintType>{PrintType::EFTPOS};
    rig.add(slipPrinter);
    CustomerPrinter receiptPrinter = slipPrinter;
    receiptPrinter.name = QStringLiteral("Receipt");
    receiptPrinter.printTypes = QList<PrintType>{PrintType::INVOICE};
    rig.add(receiptPrinter);
    // The card flow starts the slip without waiting; the receipt follows at once. The plugin has
    // one printer open at a time, so interleaved runs would print on each other's printer.
    QCoro::Task<> slip = rig.print().printPaymentReceipt(QStringLiteral("SLIP"));
    run(rig.print().printOrder(takeAway()));
    // Waits for the slip as well, so that its calls are in the log before it is read.
    run(std::move(slip));
    QStringList printedOn;
    for (const FakeUsbPrinterChannel::Call &call : rig.usb->calls) {
        if (call.method == QStringLiteral("printBytes")) {
            const QStringList tokens = EscPosDecoder::decode(call.arguments.value("bytes").toByteArray());
            // Pairs the printer open at the moment of the call with the document found in the
            // bytes, so a slip landing on the receipt printer would show up as a wrong pair.
            printedOn << call.opened + (tokens.contains("TEXT \"SLIP\"") ? QStringLiteral(":slip")
                                                                         : QStringLiteral(":receipt"));
        }
    }
    QCOMPARE(printedOn, (QStringList{"Slip:slip", "Receipt:receipt"}));
    QCOMPARE(rig.ui.toasts, QStringList());
}

// Runs with an event loop but no GUI, which sockets and coroutines need. The moc file is included
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
