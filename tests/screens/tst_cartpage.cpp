/*
 * Checks the cart page's logic without a window: which payment methods are offered, how a
 * submission is guarded, how names and notes are prepared, how cart lines are shown and how
 * scanner keys become codes. CartPageRig joins a real CartState, AppState and CartPageState and
 * replaces the order call with one that counts, records the note and then waits on a gate. That
 * wait keeps a submission open for as long as a test needs. A test sets its inputs first, because
 * checkout() or tapTile() reads them at once.
 */
#include "RecordingUiServices.h"
#include "ScreenFixtures.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "routes/CartListModel.h"
#include "routes/CartPageState.h"
#include "routes/KeyboardWedgeScanner.h"
#include "routes/MenuRules.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "utils/Preferences.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace screens;
using namespace Qt::StringLiterals;

namespace {

// The three switches are independent and all default to on; a method is offered only while all
// three are on.
PaymentMethodOption offered(PaymentMethod method, bool store = true, bool app = true, bool kiosk = true) {
    PaymentMethodOption o;
    o.method = method;
    o.storeAvailable = store;
    o.appAvailable = app;
    o.kioskAvailable = kiosk;
    return o;
}

// The page over a real cart and application state with the given methods switched on.
struct CartPageRig {
    explicit CartPageRig(QList<PaymentMethod> methods, bool askNames = false) {
        // Offline mode is set so that the check for existing orders sends no request in tests that
        // use the rig.
        Setting setting;
        setting.inputUserName = askNames;
        setting.offlineMode = true;
        app = std::make_unique<AppState>(prefs, setting, u"en"_s, false);
        app->initPaymentMethodOptions();
        // Visits all known methods, not just the given ones, so that those left out are switched
        // off explicitly.
        for (const PaymentMethodOption &o : app->paymentMethodOptions())
            app->updatePaymentMethodStoreAvailable(o.method, methods.contains(o.method));
        page.setApp(app.get());
        page.setCart(&cart);
        // Takes the place of the real order call. The count and the note are recorded before the
        // wait, so a test can check them while the submission is still open; the page stays
        // submitting until the gate opens.
        page.setCreateOrder([this]() -> QCoro::Task<> {
            ++createCalls;
            notes << cart.noteText();
            QPointer<testsupport::Gate> gate = &release;
            co_await qCoro(gate.data(), &testsupport::Gate::opened);
        });
        const Product rice = product(u"Rice"_s, 1200);
        cart.addToCart({}, rice);
    }

    // A submission still waiting ends while the page and the cart are alive.
    ~CartPageRig() {
        // Opening the gate wakes a waiting order call, and the event pass lets it finish while the
        // objects it uses still exist.
        release.open();
        QCoreApplication::processEvents();
    }
    // The order callback holds this and the page holds a pointer to the cart, so a copy would act
    // on the first rig's members.
    CartPageRig(const CartPageRig &) = delete;
    CartPageRig &operator=(const CartPageRig &) = delete;

    // Declaration order matters: cart is built from ui, and page comes after the app and cart it
    // points to, so it is destroyed before them.
    Preferences prefs;
    std::unique_ptr<AppState> app;
    RecordingUiServices ui{{u"TableScanDialog"_s}};
    CartState cart{ui};
    CartPageState page;
    testsupport::Gate release;
    int createCalls = 0;
    // The cart's note as each order call found it, in call order.
    QStringList notes;
};

} // namespace

class TestCartPage : public QObject {
    Q_OBJECT
private slots:
    void paymentOffer_data();
    void paymentOffer();
    void singleOfferIsPreselected();
    void doubleSubmitMakesOneCall();
    void tileSubmitsWithItsMethod();
    void noMethodToasts();
    void namesRules_data();
    void namesRules();
    void noteRules_data();
    void noteRules();
    void scanSetsHeaderAndReachesTheNote();
    void headerLine();
    void existingOrderCheck();
    void cartLinesByIdAndText();
    void scannerInput_data();
    void scannerInput();
    void scannerListensOnlyWhileActive();
};

// The offered list keeps the order of the options, while tiles group them under a label with the
// card tile first. The fallback is the method the single button uses, and it prefers a method that
// is not a card. A row is compact with one tile or none, and not compact with two.
void TestCartPage::paymentOffer_data() {
    using PM = PaymentMethod;
    QTest::addColumn<QList<PaymentMethodOption>>("options");
    QTest::addColumn<bool>("windcave");
    QTest::addColumn<bool>("linkly");
    QTest::addColumn<QList<PaymentMethod>>("offeredMethods");
    QTest::addColumn<QStringList>("tileKeys");
    QTest::addColumn<QList<PaymentMethod>>("tileMethods");
    QTest::addColumn<PaymentMethod>("fallback");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("compact");

    QTest::newRow("one card method") << QList{offered(PM::ASSEMBLYPAYMENT), offered(PM::HUEPAY, false)}
                                     << false << false << QList{PM::ASSEMBLYPAYMENT}
                                     << QStringList{u"cardCheckout"_s} << QList{PM::ASSEMBLYPAYMENT}
                                     << PM::ASSEMBLYPAYMENT << u"checkout"_s << true;
    // Both methods share one QR tile, and the tile submits the first of them, SUPERPAY.
    QTest::newRow("other QR only") << QList{offered(PM::SUPERPAY), offered(PM::MPAY)} << false << false
                                   << QList{PM::SUPERPAY, PM::MPAY} << QStringList{u"qrCodeCheckout"_s}
                                   << QList{PM::SUPERPAY} << PM::SUPERPAY << u"qrCodeCheckout"_s << true;
    // HUEPAY comes first among the options, yet the card tile is placed before it; only the
    // offered list keeps the given order.
    QTest::newRow("HuePay with card")
        << QList{offered(PM::HUEPAY), offered(PM::ASSEMBLYPAYMENT)} << false << false
        << QList{PM::HUEPAY, PM::ASSEMBLYPAYMENT} << QStringList{u"cardCheckout"_s, u"huePayCheckout"_s}
        << QList{PM::ASSEMBLYPAYMENT, PM::HUEPAY} << PM::HUEPAY << u"huePayCheckout"_s << false;
    // With the terminal paired, WINDCAVE replaces the other card methods ASSEMBLYPAYMENT and CARD.
    // PYNG is not a card method, so it stays and becomes the fallback.
    QTest::newRow("Windcave paired") << QList{offered(PM::ASSEMBLYPAYMENT), offered(PM::CARD),
                                              offered(PM::WINDCAVE), offered(PM::PYNG)}
                                     << true << false << QList{PM::WINDCAVE, PM::PYNG}
                                     << QStringList{u"cardCheckout"_s, u"pyngCheckout"_s}
                                     << QList{PM::WINDCAVE, PM::PYNG} << PM::PYNG << u"pyngCheckout"_s
                                     << false;
    // Without pairing WINDCAVE itself drops out and ASSEMBLYPAYMENT takes the card tile again.
    QTest::newRow("Windcave not paired")
        << QList{offered(PM::WINDCAVE), offered(PM::ASSEMBLYPAYMENT)} << false << false
        << QList{PM::ASSEMBLYPAYMENT} << QStringList{u"cardCheckout"_s} << QList{PM::ASSEMBLYPAYMENT}
        << PM::ASSEMBLYPAYMENT << u"checkout"_s << true;
    // Both flags are true here: LINKLYCLOUD wins over WINDCAVE and also removes ANZPOS and
    // ASSEMBLYPAYMENT, leaving a single card method.
    QTest::newRow("Linkly ready") << QList{offered(PM::ASSEMBLYPAYMENT), offered(PM::WINDCAVE),
                                           offered(PM::ANZPOS), offered(PM::LINKLYCLOUD),
                                           offered(PM::CHINAPAY)}
                                  << true << true << QList{PM::LINKLYCLOUD, PM::CHINAPAY}
                                  << QStringList{u"cardCheckout"_s, u"qrCodeCheckout"_s}
                                  << QList{PM::LINKLYCLOUD, PM::CHINAPAY} << PM::CHINAPAY
                                  << u"qrCodeCheckout"_s << false;
    QTest::newRow("Linkly not ready")
        << QList{offered(PM::LINKLYCLOUD), offered(PM::ANZPOS)} << false << false << QList{PM::ANZPOS}
        << QStringList{u"cardCheckout"_s} << QList{PM::ANZPOS} << PM::ANZPOS << u"checkout"_s << true;
    // Each of the first three options has a different switch off. PAYONDELIVERY remains, which has
    // no tile but still serves as the fallback behind the plain checkout button.
    QTest::newRow("switched off three ways")
        << QList{offered(PM::HUEPAY, false), offered(PM::PYNG, true, false),
                 offered(PM::MPAY, true, true, false), offered(PM::PAYONDELIVERY)}
        << false << false << QList{PM::PAYONDELIVERY} << QStringList{} << QList<PaymentMethod>{}
        << PM::PAYONDELIVERY << u"checkout"_s << true;
}

// build() depends on its three arguments alone, so no page or application state is needed. Tiles
// are compared as two parallel lists, one of labels and one of methods.
void TestCartPage::paymentOffer() {
    QFETCH(QList<PaymentMethodOption>, options);
    QFETCH(bool, windcave);
    QFETCH(bool, linkly);
    QFETCH(QList<PaymentMethod>, offeredMethods);
    QFETCH(QStringList, tileKeys);
    QFETCH(QList<PaymentMethod>, tileMethods);
    QFETCH(PaymentMethod, fallback);
    QFETCH(QString, button);
    QFETCH(bool, compact);
    const PaymentOffer offer = PaymentOffer::build(options, windcave, linkly);
    QCOMPARE(offer.offered, offeredMethods);
    QStringList keys;
    QList<PaymentMethod> methods;
    for (const PaymentOffer::Tile &t : offer.tiles) {
        keys << t.labelKey;
        methods << t.method;
    }
    QCOMPARE(keys, tileKeys);
    QCOMPARE(methods, tileMethods);
    QCOMPARE(offer.fallback, std::optional<PaymentMethod>(fallback));
    QCOMPARE(offer.buttonLabelKey, button);
    QCOMPARE(offer.compact(), compact);
}

// Preselection counts offered methods and not tiles: two QR methods share one tile, yet nothing is
// chosen until the customer submits.
void TestCartPage::singleOfferIsPreselected() {
    CartPageRig one({PaymentMethod::ASSEMBLYPAYMENT});
    one.page.afterFirstFrame();
    QVERIFY(one.cart.hasPaymentMethod());
    QCOMPARE(one.cart.paymentMethodValue(), PaymentMethod::ASSEMBLYPAYMENT);
    QCOMPARE(one.page.buttonLabel(), u"Checkout"_s);

    CartPageRig two({PaymentMethod::SUPERPAY, PaymentMethod::MPAY});
    two.page.afterFirstFrame();
    QVERIFY(!two.cart.hasPaymentMethod());
    // The single button takes the fallback, the first other-QR method in the app's order.
    two.page.checkout();
    QCOMPARE(two.cart.paymentMethodValue(), PaymentMethod::SUPERPAY);
    QCOMPARE(two.createCalls, 1);
}

// The first submission is held at the gate, so the further checkout and both tile taps arrive
// while it is open and must be ignored.
void TestCartPage::doubleSubmitMakesOneCall() {
    CartPageRig rig({PaymentMethod::HUEPAY, PaymentMethod::ASSEMBLYPAYMENT});
    rig.page.checkout();
    QVERIFY(rig.page.submitting());
    rig.page.checkout();
    rig.page.tapTile(0);
    rig.page.tapTile(1);
    QCOMPARE(rig.createCalls, 1);
    rig.release.open();
    QTRY_VERIFY(!rig.page.submitting());
    // After it ended (well or not) the customer can submit again.
    rig.page.checkout();
    // The call is counted before it waits, so this needs no second opening of the gate; the rig's
    // destructor lets the call end.
    QCOMPARE(rig.createCalls, 2);
}

void TestCartPage::tileSubmitsWithItsMethod() {
    CartPageRig rig({PaymentMethod::HUEPAY, PaymentMethod::ASSEMBLYPAYMENT});
    const QVariantList tiles = rig.page.tiles();
    QCOMPARE(tiles.size(), 2);
    QCOMPARE(tiles.at(1).toMap().value(u"label"_s).toString(), u"HuePay Checkout"_s);
    // Index 1 is HuePay because the card tile comes first, whatever order the methods were given
    // in.
    rig.page.tapTile(1);
    QCOMPARE(rig.cart.paymentMethodValue(), PaymentMethod::HUEPAY);
    QCOMPARE(rig.createCalls, 1);
}

void TestCartPage::noMethodToasts() {
    CartPageRig rig({});
    QVERIFY(rig.page.noMethods());
    rig.page.checkout();
    QCOMPARE(rig.createCalls, 0);
    QCOMPARE(rig.ui.toastTexts(), QStringList{u"Please select payment method"_s});
    QCOMPARE(rig.ui.toasts.last().durationMs, 3000);
    // The same single space that a submitted order carries when nothing was scanned or typed.
    QCOMPARE(rig.cart.noteText(), u" "_s);
}

// Names are judged after trimming, so spaces alone count as empty, and each field is marked for
// its own fault.
void TestCartPage::namesRules_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<bool>("firstError");
    QTest::addColumn<bool>("lastError");
    QTest::newRow("both") << u" Ann "_s << u"Lee"_s << true << false << false;
    QTest::newRow("first of spaces") << u"   "_s << u"Lee"_s << false << true << false;
    QTest::newRow("both empty") << QString() << QString() << false << true << true;
    QTest::newRow("last empty") << u"Ann"_s << QString() << false << false << true;
}

void TestCartPage::namesRules() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, submitted);
    QFETCH(bool, firstError);
    QFETCH(bool, lastError);
    // The button and the tiles must apply the same name check. Each pass builds a new rig, so
    // marks, toasts and counts start afresh.
    for (bool viaTile : {false, true}) {
        CartPageRig rig({PaymentMethod::HUEPAY, PaymentMethod::ASSEMBLYPAYMENT}, true);
        rig.page.setFirstName(first);
        rig.page.setLastName(last);
        if (viaTile)
            rig.page.tapTile(0);
        else
            rig.page.checkout();
        QCOMPARE(rig.createCalls, submitted ? 1 : 0);
        QCOMPARE(rig.page.firstNameError(), firstError);
        QCOMPARE(rig.page.lastNameError(), lastError);
        if (submitted) {
            // The cart gets the trimmed names: " Ann " arrives as "Ann".
            QCOMPARE(rig.cart.firstnameText(), first.trimmed());
            QCOMPARE(rig.cart.lastnameText(), last.trimmed());
        } else {
            // One toast covers the whole form, even when both fields are marked.
            QCOMPARE(rig.ui.toastTexts(), QStringList{u"Please enter your full name"_s});
            // Typing into a marked field clears its mark.
            rig.page.setFirstName(u"A"_s);
            QVERIFY(!rig.page.firstNameError());
        }
    }
    // Input is cut to 10 characters as it is set: the 17 characters of "Bartholomew-Smith" become
    // "Bartholome", and the counter shows the field as full.
    CartPageRig capped({PaymentMethod::HUEPAY}, true);
    capped.page.setFirstName(u"Bartholomew-Smith"_s);
    QCOMPARE(capped.page.firstName(), u"Bartholome"_s);
    QCOMPARE(capped.page.firstNameCounter(), u"10/10"_s);
}

// A space follows the typed text only when nothing was scanned: "no ice" becomes "no ice " and an
// empty note becomes " ". A scanned code stands first, with a space before typed text and none
// when there is no typed text.
void TestCartPage::noteRules_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    QTest::newRow("nothing") << QString() << QString() << u" "_s;
    QTest::newRow("typed only") << QString() << u"no ice"_s << u"no ice "_s;
    QTest::newRow("scanned only") << u"B12"_s << QString() << u"B12"_s;
    QTest::newRow("scanned and typed") << u"B12"_s << u"no ice"_s << u"B12 no ice"_s;
}

void TestCartPage::noteRules() {
    QFETCH(QString, scanned);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    CartPageRig rig({PaymentMethod::HUEPAY});
    if (!scanned.isEmpty()) {
        // The task starts at once and stops at the open dialog, so it is kept in a variable until
        // the dialog has closed. Setting the cart's note in between plays the part of the scan
        // dialog delivering its code.
        auto scan = rig.page._onScanTableQRCode();
        rig.cart.updateNote(scanned);
        QVERIFY(rig.ui.closeDialog(u"TableScanDialog"_s));
        runTask(std::move(scan));
    }
    // Typed after the scan on purpose, because a finished scan empties the page's own note.
    rig.page.updateNote(typed);
    rig.page.checkout();
    QCOMPARE(rig.notes, QStringList{note});
}

void TestCartPage::scanSetsHeaderAndReachesTheNote() {
    CartPageRig rig({PaymentMethod::HUEPAY});
    // This text must not survive: the scan below replaces it, and the order carries only the code
    // and what is typed afterwards.
    rig.page.updateNote(u"typed before"_s);
    auto scan = rig.page._onScanTableQRCode();
    QCOMPARE(rig.ui.dialogNames(), QStringList{u"TableScanDialog"_s});
    rig.cart.updateNote(u"B12"_s);
    QVERIFY(rig.ui.closeDialog(u"TableScanDialog"_s));
    // Runs the rest of the scan handler, which takes the code from the cart and puts it in the
    // header.
    runTask(std::move(scan));
    QCOMPARE(rig.page.headerLine(), u"B12"_s);
    QCOMPARE(rig.page.noteText(), QString());
    rig.page.updateNote(u"less salt"_s);
    rig.page.checkout();
    QCOMPARE(rig.notes, QStringList{u"B12 less salt"_s});
}

// A dash stands for no table, and an assigned table shows its code. Take-away hides the table even
// though it is still assigned.
void TestCartPage::headerLine() {
    CartPageRig rig({PaymentMethod::HUEPAY});
    QCOMPARE(rig.page.headerLine(), u"—"_s);
    StoreTable table;
    table.code = u"T4"_s;
    rig.app->assignTable(table);
    QCOMPARE(rig.page.headerLine(), u"T4"_s);
    rig.cart.setOrderType(OrderType::TAKEAWAY);
    QCOMPARE(rig.page.headerLine(), u"Take Away"_s);
}

// The page starts in the loading state and this check is what ends it, so each case below must
// finish with loading off, whether it skips the request, lacks a store or fails.
void TestCartPage::existingOrderCheck() {
    // Offline: nothing is asked and the payment region shows at once.
    {
        CartPageRig rig({PaymentMethod::HUEPAY});
        int requests = 0;
        rig.page.setRequest([&requests](HttpMethod, QString, RequestOptions) -> QCoro::Task<> {
            ++requests;
            co_return;
        });
        // Checked beforehand, since otherwise the later check could pass on a page that was never
        // loading.
        QVERIFY(rig.page.loading());
        runTask(rig.page._checkExistedOrder());
        QCOMPARE(requests, 0);
        QVERIFY(!rig.page.loading());
    }
    // Online without a loaded store: no request on an empty store id; the loading still ends.
    {
        Preferences prefs;
        Setting setting;
        AppState app(prefs, setting, u"en"_s, false);
        CartPageState page;
        page.setApp(&app);
        int requests = 0;
        page.setRequest([&requests](HttpMethod, QString, RequestOptions) -> QCoro::Task<> {
            ++requests;
            co_return;
        });
        runTask(page._checkExistedOrder());
        QCOMPARE(requests, 0);
        QVERIFY(!page.loading());
    }
    // Online with a store: one pageList request with its parameters in order (see the screens test
    // for the wire form); a failure still ends the loading.
    Preferences prefs;
    Setting setting;
    AppState app(prefs, setting, u"en"_s, false);
    CartPageState page;
    page.setApp(&app);
    page.setStoreId(u"s/1"_s);
    // A fixed clock makes the date range exact: it ends at the given time and starts one day
    // earlier, at 2026-12-25 09:05:07.
    page.setClock([] { return QDateTime(QDate(2026, 12, 26), QTime(9, 5, 7)); });
    QString path;
    QList<QPair<QString, QString>> params;
    // Starts as Post so that seeing Get proves the callback ran.
    HttpMethod seen = HttpMethod::Post;
    page.setRequest([&](HttpMethod method, QString p, RequestOptions o) -> QCoro::Task<> {
        seen = method;
        path = p;
        params = o.params;
        throw std::runtime_error("503: Network Error");
        // Not reached, but it makes the lambda a coroutine, so the exception travels through the
        // awaited task instead of leaving the call itself.
        co_return;
    });
    runTask(page._checkExistedOrder());
    QCOMPARE(seen, HttpMethod::Get);
    // The id is one path segment.
    QCOMPARE(path, u"/store/s%2F1/order/pageList"_s);
    // Lists are compared in order, so moving a parameter fails the test. The store id is unescaped
    // here, while in the path its slash is encoded.
    const QList<QPair<QString, QString>> expected{{u"pageIdx"_s, u"0"_s},
                                                  {u"pageSize"_s, u"100"_s},
                                                  {u"status"_s, u"PENDING PROCESSING"_s},
                                                  {u"paymentStatus"_s, u"UNPAID"_s},
                                                  {u"type"_s, u"DINEIN"_s},
                                                  {u"storeId"_s, u"s/1"_s},
                                                  {u"createDateFrom"_s, u"2026-12-25 09:05:07"_s},
                                                  {u"createDateTo"_s, u"2026-12-26 09:05:07"_s}};
    QCOMPARE(params, expected);
    QVERIFY(!page.loading());
}

void TestCartPage::cartLinesByIdAndText() {
    RecordingUiServices ui;
    CartState cart(ui);
    CartListModel model;
    // Watches the model and turns broken row or signal behaviour into test failures. It is
    // attached before the cart, so the change made by setCart() is watched too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCart(&cart);

    // Four kinds of option: one limited to a single piece, one that can be taken more than once,
    // one without a price and one that is left unchosen.
    const Product noodle = product(u"Noodle"_s, 1000,
                                   {option(u"Size"_s, 0, 1, {value(u"Large"_s, 150, 1)}),
                                    option(u"Extra"_s, 0, 0, {value(u"Egg"_s, 150, 0)}),
                                    option(u"Free"_s, 0, 0, {value(u"Chilli"_s, 0, 0)}),
                                    option(u"None"_s, 0, 0, {value(u"X"_s, 50, 0)})});
    QList<OptionState> options = MenuRules::freshLine(noodle).options;
    // Sets the quantity on the option's first value and on the option itself, since both levels
    // keep one and they must agree.
    auto choose = [&options](int o, int q) {
        (*options[o].optionValuesState)[0].quantity = q;
        options[o].quantity = q;
    };
    choose(0, 1);
    choose(1, 2);
    choose(2, 1);
    cart.addToCart({}, product(u"Rice"_s, 500), QString());
    cart.addToCart(options, noodle, u"hot"_s);
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex second = model.index(1);
    // Each chosen option gives a row with its unit price and quantity. A free value shows no
    // price, and the unchosen option "None" gives no row.
    QCOMPARE(model.data(second, CartListModel::OptionRowsRole).toStringList(),
             (QStringList{u"Size: Large ($1.50)  ×1"_s, u"Extra: Egg ($1.50)  ×2"_s, u"Free: Chilli  ×1"_s}));
    QCOMPARE(model.data(second, CartListModel::NoteRowRole).toString(), u"Note: hot"_s);
    // The base price of 1000 plus one Large at 150 and two Eggs at 150 each makes 1450 cents.
    QCOMPARE(model.data(second, CartListModel::PriceTextRole).toString(), u"$14.50"_s);
    QCOMPARE(model.data(model.index(0), CartListModel::NoteRowRole).toString(), QString());
    QVERIFY(model.data(model.index(0), CartListModel::OptionRowsRole).toStringList().isEmpty());

    // Remove addresses the line by id: after the first line went, the id still finds "Noodle".
    const QString noodleId = model.data(second, CartListModel::LineIdRole).toString();
    const QString riceId = model.data(model.index(0), CartListModel::LineIdRole).toString();
    QVERIFY(!noodleId.isEmpty() && noodleId != riceId);
    QVERIFY(model.removeLine(riceId));
    // Removing the same id again finds nothing and returns false instead of taking the line that
    // moved into its place.
    QVERIFY(!model.removeLine(riceId));
    QCOMPARE(model.indexOfLine(noodleId), 0);
    QCOMPARE(model.productName(noodleId), u"Noodle"_s);
    QVERIFY(model.lineForEdit(riceId).isNull());
    QVERIFY(model.removeLine(noodleId));
    QCOMPARE(cart.cartTotalQuantity(), 0);
}

void TestCartPage::scannerInput_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("code then Enter") << QStringList{u"B"_s, u"1"_s, u"2"_s, u"\r"_s} << QStringList{u"B12"_s};
    // Only the control characters themselves go: the escape character is dropped but the printable
    // "[2J" after it stays, and the bell and tab vanish, giving "A[2J9".
    QTest::newRow("control characters dropped")
        << QStringList{u"A\x1b[2J"_s, u"\x07"_s, u"9\t"_s, u"\r"_s} << QStringList{u"A[2J9"_s};
    // The 45 characters are cut to the first 30, and the other 15 do not turn up as a second code.
    QTest::newRow("capped at 30") << QStringList{QString(45, u'7'), u"\r"_s}
                                  << QStringList{QString(30, u'7')};
    // With nothing collected, Enter does not send an empty code.
    QTest::newRow("Enter alone reports nothing") << QStringList{u"\r"_s, u"\r"_s} << QStringList{};
    QTest::newRow("two scans") << QStringList{u"A1"_s, u"\r"_s, u"B2"_s, u"\r"_s}
                               << QStringList{u"A1"_s, u"B2"_s};
}

// Feeds the keys one by one and compares all reported codes in order, so both missing and extra
// reports fail.
void TestCartPage::scannerInput() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, codes);
    KeyboardWedgeScanner scanner;
    scanner.setActive(true);
    QSignalSpy scanned(&scanner, &KeyboardWedgeScanner::scanned);
    // Enter is passed as a key code with no text, and other input as text with key code 0, so each
    // call exercises one of the two arguments.
    for (const QString &key : keys)
        scanner.feed(key == u"\r"_s ? int(Qt::Key_Return) : 0, key == u"\r"_s ? QString() : key);
    QStringList got;
    for (const QList<QVariant> &args : scanned)
        got << args.first().toString();
    QCOMPARE(got, codes);
}

void TestCartPage::scannerListensOnlyWhileActive() {
    KeyboardWedgeScanner scanner;
    QSignalSpy scanned(&scanner, &KeyboardWedgeScanner::scanned);
    // False tells the caller that the key was not taken. The text must not be kept either, or it
    // would turn up in a later code.
    QVERIFY(!scanner.feed(0, u"X1"_s));
    QVERIFY(!scanner.feed(Qt::Key_Return, QString()));
    QCOMPARE(scanned.size(), 0);
    scanner.setActive(true);
    scanner.feed(0, u"half"_s);
    // Closing the dialog forgets a half-typed code.
    scanner.setActive(false);
    scanner.setActive(true);
    scanner.feed(0, u"C3"_s);
    // The keypad's Enter ends a code just as Return does. Only "C3" is reported, so "half" was
    // dropped when the scanner was switched off.
    scanner.feed(Qt::Key_Enter, QString());
    QCOMPARE(scanned.size(), 1);
    QCOMPARE(scanned.first().first().toString(), u"C3"_s);
}

// The page state, models and scanner run without a window, so a core application with its event
// loop is enough.
QTEST_GUILESS_MAIN(TestCartPage)
#include "tst_cartpage.moc"
