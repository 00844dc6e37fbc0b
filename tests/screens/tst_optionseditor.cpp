/*
 * Checks how the options of one cart line are edited. OptionsEditor keeps a quantity for each
 * option value and derives from them the total, the full flag, the price and the list of options
 * still short; taps either change a quantity or are refused with a toast. ProductOptionsState
 * wraps such a line for the page and writes it to CartState only when confirm() succeeds.
 * RecordingUiServices collects the toasts so that the tests can read them.
 */
#include "RecordingUiServices.h"
#include "ScreenFixtures.h"
#include "routes/MenuRules.h"
#include "routes/OptionsEditor.h"
#include "routes/ProductOptionsState.h"
#include "states/CartState.h"

#include <QSignalSpy>
#include <QTest>

using namespace screens;
using namespace Qt::StringLiterals;

namespace {

// A fresh line of one product with the given options, as a menu page hands it to the editor.
CartItem lineOf(QList<Option> options, qint64 price = 1000) {
    // Building the line also sorts its options by rank, so an option index used in a test is the
    // index after sorting. Options of equal or missing rank keep the given order.
    return MenuRules::freshLine(product(QStringLiteral("Noodle"), price, std::move(options)));
}

// Reads the quantities in the order of the option's values. The index must be valid and the option
// must have its value states, as both are used unchecked.
QList<int> quantities(const OptionsEditor &editor, int optionIdx) {
    QList<int> q;
    for (const OptionValueState &v : *editor.optionStates().at(optionIdx).optionValuesState)
        q << v.quantity;
    return q;
}

} // namespace

class TestOptionsEditor : public QObject {
    Q_OBJECT
private slots:
    void headerLines_data();
    void headerLines();
    void forcedValueIsChosenFromTheStart();
    void limitsAndFullFlag_data();
    void limitsAndFullFlag();
    void valueViews_data();
    void valueViews();
    void singleChoiceTaps();
    void toggleTaps();
    void stepperTaps();
    void buttonLabel_data();
    void buttonLabel();
    void shortOptions_data();
    void shortOptions();
    void addMarksShortOptionsAndAddsWhenComplete();
    void saveFindsTheLineByIdAndLeavesItUntilSaved();
    void noteKeepsThirtyCharacters();
    void optionsSortedStablyHighestFirst();
};

void TestOptionsEditor::headerLines_data() {
    // Optional columns keep an absent limit apart from a limit of 0, so that the last row can show
    // both are treated alike.
    QTest::addColumn<std::optional<int>>("min");
    QTest::addColumn<std::optional<int>>("max");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("required");
    // The pick line depends on the maximum first: with 0 it is empty, with min equal to max it
    // names one number, otherwise a range. Being required depends on the minimum alone, which is
    // why 1/0 shows no pick line and is still required.
    QTest::newRow("0/0: nothing") << std::optional<int>(0) << std::optional<int>(0) << QString() << false;
    QTest::newRow("2/2: exact") << std::optional<int>(2) << std::optional<int>(2) << u"Pick 2"_s << true;
    QTest::newRow("1/3: range") << std::optional<int>(1) << std::optional<int>(3) << u"Pick 1 ~ 3"_s << true;
    QTest::newRow("0/1: optional single")
        << std::optional<int>(0) << std::optional<int>(1) << u"Pick 0 ~ 1"_s << false;
    QTest::newRow("1/0: no upper limit")
        << std::optional<int>(1) << std::optional<int>(0) << QString() << true;
    QTest::newRow("absent: as 0/0") << std::optional<int>() << std::optional<int>() << QString() << false;
}

void TestOptionsEditor::headerLines() {
    QFETCH(std::optional<int>, min);
    QFETCH(std::optional<int>, max);
    QFETCH(QString, pick);
    QFETCH(bool, required);
    const OptionsEditor editor(lineOf({option(u"Size"_s, min, max, {value(u"Small"_s)})}));
    // The heading is shown in capitals whatever the case of the stored name.
    QCOMPARE(editor.optionName(0, u"en"_s), u"SIZE"_s);
    QCOMPARE(editor.pickLine(0), pick);
    QCOMPARE(editor.required(0), required);
}

void TestOptionsEditor::forcedValueIsChosenFromTheStart() {
    // The numbers in value() are price, max and min. Rice has a minimum of 1, so it starts with
    // quantity 1 and its 250 is in the price from the start: 1000 + 250 = 1250.
    OptionsEditor editor(
        lineOf({option(u"Base"_s, 1, 2, {value(u"Rice"_s, 250, 1, 1), value(u"Egg"_s, 100, 1)})}));
    QCOMPARE(quantities(editor, 0), (QList<int>{1, 0}));
    QCOMPARE(editor.getProductPrice(), 1250);
    // Clearing it does not stick: the editor sets it again on every change.
    editor.changeOptionValueQuantity(0, 0, 0);
    QCOMPARE(quantities(editor, 0), (QList<int>{1, 0}));
    // The forced Rice also meets the option's own minimum of 1, so nothing is left for the guest
    // to choose.
    QVERIFY(editor.shortOptions().isEmpty());
}

// The full flag compares the sum over all values with the option's maximum: 2 + 1 reaches 3. A
// maximum of 0 means no limit, so 5 + 7 = 12 is not full.
void TestOptionsEditor::limitsAndFullFlag_data() {
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("full");
    QTest::newRow("max 0 never full") << 0 << QList<int>{5, 7} << 12 << false;
    QTest::newRow("max 3 below") << 3 << QList<int>{1, 1} << 2 << false;
    QTest::newRow("max 3 reached") << 3 << QList<int>{2, 1} << 3 << true;
    QTest::newRow("max 2 one value") << 2 << QList<int>{2, 0} << 2 << true;
}

void TestOptionsEditor::limitsAndFullFlag() {
    QFETCH(int, max);
    QFETCH(QList<int>, chosen);
    QFETCH(int, total);
    QFETCH(bool, full);
    // Both values have a maximum of 0, so they set no limit themselves and the option's maximum is
    // tested alone.
    OptionsEditor editor(lineOf({option(u"Extra"_s, 0, max, {value(u"A"_s, 0, 0), value(u"B"_s, 0, 0)})}));
    // Sets absolute quantities and does not add to them. In the last row the option is already
    // full when B is set to 0, and that call must still be accepted.
    for (int v = 0; v < chosen.size(); ++v)
        QVERIFY(editor.changeOptionValueQuantity(0, v, chosen.at(v)));
    QCOMPARE(editor.optionStates().at(0).quantity, total);
    QCOMPARE(editor.optionStates().at(0).reachMaxLimit, full);
}

// In the view column 0 is a single choice, 1 a toggle and 2 a stepper. The option's maximum is
// looked at first: with 1 it gives a single choice even if the value allows 3. After that a value
// maximum of 1 gives a toggle, and the rest, 0 included, a stepper.
void TestOptionsEditor::valueViews_data() {
    QTest::addColumn<int>("optionMax");
    QTest::addColumn<std::optional<int>>("valueMax");
    QTest::addColumn<std::optional<int>>("stock");
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("shown");
    QTest::newRow("option max 1: single") << 1 << std::optional<int>(3) << std::optional<int>() << 0 << true;
    QTest::newRow("value max 1: toggle") << 3 << std::optional<int>(1) << std::optional<int>() << 1 << true;
    QTest::newRow("value max 4: stepper") << 3 << std::optional<int>(4) << std::optional<int>(9) << 2 << true;
    QTest::newRow("value max 0: stepper") << 0 << std::optional<int>(0) << std::optional<int>() << 2 << true;
    // Stock 0 hides the value but does not alter its view; an absent stock leaves it shown.
    QTest::newRow("stock 0: hidden") << 3 << std::optional<int>(1) << std::optional<int>(0) << 1 << false;
}

void TestOptionsEditor::valueViews() {
    QFETCH(int, optionMax);
    QFETCH(std::optional<int>, valueMax);
    QFETCH(std::optional<int>, stock);
    QFETCH(int, view);
    QFETCH(bool, shown);
    const OptionsEditor editor(
        lineOf({option(u"O"_s, 0, optionMax, {value(u"V"_s, 0, valueMax, std::nullopt, stock)})}));
    QCOMPARE(int(editor.valueView(0, 0)), view);
    QCOMPARE(editor.valueShown(0, 0), shown);
}

void TestOptionsEditor::singleChoiceTaps() {
    OptionsEditor editor(lineOf({option(u"Size"_s, 0, 1, {value(u"S"_s, 0, 1), value(u"L"_s, 150, 1)})}));
    // The steps run on one editor and build on each other: S is chosen, L takes its place, and a
    // second tap on L clears it, which the minimum of 0 permits.
    const struct {
        int tap;
        QList<int> after;
    } steps[] = {{0, {1, 0}}, {1, {0, 1}}, {1, {0, 0}}};
    for (const auto &step : steps) {
        const OptionsEditor::TapResult r = editor.tapSingle(0, step.tap);
        QVERIFY(r.changed);
        QCOMPARE(quantities(editor, 0), step.after);
    }
}

void TestOptionsEditor::toggleTaps() {
    OptionsEditor editor(
        lineOf({option(u"Top"_s, 0, 2, {value(u"A"_s, 0, 1), value(u"B"_s, 0, 1), value(u"C"_s, 0, 1)})}));
    QVERIFY(editor.tapToggle(0, 0).changed);
    QVERIFY(editor.tapToggle(0, 1).changed);
    QVERIFY(editor.optionStates().at(0).reachMaxLimit);
    // Two of two are chosen, so the third is refused, not swapped in for an earlier one as a
    // single choice would be.
    const OptionsEditor::TapResult refused = editor.tapToggle(0, 2);
    QVERIFY(!refused.changed);
    QCOMPARE(refused.toast, u"Over max value limit"_s);
    QCOMPARE(quantities(editor, 0), (QList<int>{1, 1, 0}));
    // A chosen value of a full option can still be cleared, and then the third chosen.
    QVERIFY(editor.tapToggle(0, 0).changed);
    QVERIFY(editor.tapToggle(0, 2).changed);
    QCOMPARE(quantities(editor, 0), (QList<int>{0, 1, 1}));
}

void TestOptionsEditor::stepperTaps() {
    OptionsEditor editor(lineOf({option(u"Sauce"_s, 0, 3, {value(u"A"_s, 0, 5), value(u"B"_s, 0, 5)})}));
    QVERIFY(editor.stepUp(0, 0).changed);
    QVERIFY(editor.stepUp(0, 0).changed);
    QVERIFY(editor.stepUp(0, 1).changed);
    QVERIFY(editor.optionStates().at(0).reachMaxLimit);
    // A holds 2 of the 3, which leaves B at most 1. That is the number in the toast, not the
    // option's maximum.
    const OptionsEditor::TapResult full = editor.stepUp(0, 1);
    QVERIFY(!full.changed);
    QCOMPARE(full.toast, u"Over max value limit (1)"_s);
    // Taking one from A makes room under the option's maximum, so B can now go to 2.
    QVERIFY(editor.stepDown(0, 0).changed);
    QVERIFY(editor.stepUp(0, 1).changed);
    QCOMPARE(quantities(editor, 0), (QList<int>{1, 2}));
    // Minus at 0 is refused with the minimum in the toast.
    OptionsEditor fresh(lineOf({option(u"Sauce"_s, 0, 3, {value(u"A"_s, 0, 5)})}));
    const OptionsEditor::TapResult low = fresh.stepDown(0, 0);
    QVERIFY(!low.changed);
    QCOMPARE(low.toast, u"Over min value limit (0)"_s);
    QCOMPARE(quantities(fresh, 0), QList<int>{0});
    // A value's own max holds while the option has room; max 0 is no limit.
    OptionsEditor own(lineOf({option(u"X"_s, 0, 0, {value(u"A"_s, 0, 2), value(u"B"_s, 0, 0)})}));
    QVERIFY(own.stepUp(0, 0).changed);
    QVERIFY(own.stepUp(0, 0).changed);
    QCOMPARE(own.stepUp(0, 0).toast, u"Over max value limit (2)"_s);
    for (int i = 0; i < 40; ++i)
        QVERIFY(own.stepUp(0, 1).changed);
}

// The label holds the price with the chosen value added, at least one decimal and no lost cents:
// 1000 + 250 is 12.5 and 1000 + 105 is 11.05. A chosenValue of -1 means that nothing is tapped.
void TestOptionsEditor::buttonLabel_data() {
    QTest::addColumn<qint64>("price");
    QTest::addColumn<int>("chosenValue");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("label");
    QTest::newRow("nothing chosen") << qint64(1000) << -1 << false << u"($10.0) ADD"_s;
    QTest::newRow("one value of 250") << qint64(1000) << 0 << false << u"($12.5) ADD"_s;
    QTest::newRow("cents kept") << qint64(1099) << -1 << false << u"($10.99) ADD"_s;
    QTest::newRow("save") << qint64(1000) << 1 << true << u"($11.05) SAVE"_s;
}

void TestOptionsEditor::buttonLabel() {
    QFETCH(qint64, price);
    QFETCH(int, chosenValue);
    QFETCH(bool, editing);
    QFETCH(QString, label);
    OptionsEditor editor(
        lineOf({option(u"Size"_s, 0, 1, {value(u"L"_s, 250, 1), value(u"M"_s, 105, 1)})}, price));
    if (chosenValue >= 0)
        editor.tapSingle(0, chosenValue);
    QCOMPARE(editor.buttonLabel(editing), label);
}

// Lists the indexes of options whose total is below their minimum. One of two is still short, so
// the option stays in the list until the second value is chosen.
void TestOptionsEditor::shortOptions_data() {
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QList<int>>("shortOnes");
    QTest::newRow("nothing chosen") << QList<int>{0, 0} << QList<int>{0};
    QTest::newRow("one of two") << QList<int>{1, 0} << QList<int>{0};
    QTest::newRow("two") << QList<int>{1, 1} << QList<int>{};
}

void TestOptionsEditor::shortOptions() {
    QFETCH(QList<int>, chosen);
    QFETCH(QList<int>, shortOnes);
    // Neither option has a rank, so sorting keeps "Pick two" at index 0. "Free" has a minimum of 0
    // and so is never reported, although nothing in it is chosen.
    OptionsEditor editor(lineOf({option(u"Pick two"_s, 2, 2, {value(u"A"_s, 0, 1), value(u"B"_s, 0, 1)}),
                                 option(u"Free"_s, 0, 0, {value(u"C"_s, 0, 0)})}));
    for (int v = 0; v < chosen.size(); ++v)
        editor.changeOptionValueQuantity(0, v, chosen.at(v));
    QCOMPARE(editor.shortOptions(), shortOnes);
}

void TestOptionsEditor::addMarksShortOptionsAndAddsWhenComplete() {
    RecordingUiServices ui;
    // Declared before the state, which is given its address: locals are destroyed in reverse
    // order, so the cart outlives the state.
    CartState cart(ui);
    ProductOptionsState state;
    state.setCart(&cart);
    state.setLine(lineOf({option(u"Size"_s, 1, 1, {value(u"S"_s, 0, 1), value(u"L"_s, 150, 1)})}));
    // A spy counts from its creation on, so both are attached before the first confirm(). The
    // counts of 1 at the end then show that the refused attempt emitted neither signal.
    QSignalSpy closed(&state, &ProductOptionsState::closeHost);
    QSignalSpy flown(&state, &ProductOptionsState::addedToCart);

    // Size needs one value and has none. The refusal shows a toast, marks option 0 and leaves the
    // cart empty.
    QVERIFY(!state.confirm());
    QCOMPARE(ui.toastTexts(), QStringList{u"Please check options required."_s});
    QCOMPARE(ui.toasts.last().position, ToastPosition::Center);
    QCOMPARE(state.invalidOptions(), QList<int>{0});
    QCOMPARE(cart.cartTotalQuantity(), 0);

    state.tapSingle(0, 1);
    state.updateNote(u"no onion"_s);
    QVERIFY(state.confirm());
    QCOMPARE(cart.cartTotalQuantity(), 1);
    // 1000 for the noodles and 150 for L.
    QCOMPARE(cart.items().first().linePrice(), 1150);
    QCOMPARE(cart.items().first().note, std::optional<QString>(u"no onion"_s));
    // The id given to a line in the cart is what a later save finds it by.
    QVERIFY(cart.items().first().itemUuid.has_value());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(flown.size(), 1);
}

void TestOptionsEditor::saveFindsTheLineByIdAndLeavesItUntilSaved() {
    RecordingUiServices ui;
    CartState cart(ui);
    const Product noodle = product(u"Noodle"_s, 1000, {option(u"Size"_s, 0, 1, {value(u"L"_s, 150, 1)})});
    const Product rice = product(u"Rice"_s, 500);
    // Rice goes in first so that the noodles sit at index 1 and move when it is removed.
    cart.addToCart(MenuRules::freshLine(rice).options, rice);
    cart.addToCart(MenuRules::freshLine(noodle).options, noodle);
    // A copy, so it stays valid and unchanged when the cart's own list changes below.
    const CartItem line = cart.items().at(1);

    ProductOptionsState state;
    state.setCart(&cart);
    state.setLine(line);
    QVERIFY(state.editing());
    // This would add 150, yet the cart's total stays at 500 + 1000 until the line is saved.
    state.tapSingle(0, 0);
    // Changing values does not touch the cart until saved.
    QCOMPARE(cart.cartTotal(), 1500);
    // Another line goes away first: the position moved, the id did not.
    cart.removeFromCart(0);
    // The noodles are now at index 0, not at 1 where they were when the line was taken. Saving
    // replaces that line and adds no second one: quantity 1, and 1000 + 150 = 1150.
    QVERIFY(state.confirm());
    QCOMPARE(cart.cartTotalQuantity(), 1);
    QCOMPARE(cart.items().first().product.name, u"Noodle"_s);
    QCOMPARE(cart.cartTotal(), 1150);
}

void TestOptionsEditor::noteKeepsThirtyCharacters() {
    ProductOptionsState state;
    state.setLine(lineOf({}));
    // A note that is too long is cut, not refused: of 35 characters the first 30 stay.
    state.updateNote(QString(35, u'a'));
    QCOMPARE(state.note(), QString(30, u'a'));
    QCOMPARE(state.noteCounter(), u"30/30"_s);
    // Each Chinese character counts as one, so three of them give 3/30.
    state.updateNote(u"辣一点"_s);
    QCOMPARE(state.noteCounter(), u"3/30"_s);
}

void TestOptionsEditor::optionsSortedStablyHighestFirst() {
    // The last argument is the rank: none, 5, 0 and 5. B and D lead in their given order; A
    // without a rank counts as 0 and so stays ahead of C.
    const CartItem line = lineOf({option(u"A"_s, 0, 0, {}, std::nullopt), option(u"B"_s, 0, 0, {}, 5),
                                  option(u"C"_s, 0, 0, {}, 0), option(u"D"_s, 0, 0, {}, 5)});
    QStringList names;
    for (const OptionState &s : line.options)
        names << *s.option.name;
    QCOMPARE(names, (QStringList{u"B"_s, u"D"_s, u"A"_s, u"C"_s}));
    QCOMPARE(line.quantity, 1);
    // The note of a new line is present but empty, which is not the same as an absent one.
    QCOMPARE(line.note, std::optional<QString>(QString()));
}

QTEST_GUILESS_MAIN(TestOptionsEditor)
#include "tst_optionseditor.moc"
