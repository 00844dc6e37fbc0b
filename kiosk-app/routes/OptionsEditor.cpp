/*
 * Holds a working copy of one line's option values and answers taps on them under the options'
 * limits. A tap method looks the value up, checks what its view allows and passes the new quantity
 * to one of the two change methods, which write it and call `recompute`. That sets forced values
 * and refreshes each option's total and full flag, which the next tap relies on. Minimums are not
 * enforced by taps; `shortOptions` reports them. Prices and labels are worked out from the current
 * quantities when asked for.
 */
#include "OptionsEditor.h"

#include "MoneyText.h"
#include "l10n/LocalizedTexts.h"

namespace {

QString text(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}

// Such a value leaves no choice, so `recompute` keeps it at 1.
bool isForced(const OptionValue &value) {
    return value.min == 1 && value.max == 1;
}

} // namespace

OptionsEditor::OptionsEditor(const CartItem &line)
    : m_product(line.product)
    , m_states(line.options) {
    recompute();
}

QString OptionsEditor::optionName(int optionIdx, const QString &language) const {
    if (optionIdx < 0 || optionIdx >= m_states.size())
        return {};
    return m_states.at(optionIdx).option.getNameByLocale(language).toUpper();
}

// Min 2 and max 2 give the pick word with "2"; min 0 and max 3 give it with "0 ~ 3". With max 0,
// meaning no limit, and a different min there is no range to write, so the line is empty, as it is
// when both are 0.
QString OptionsEditor::pickLine(int optionIdx) const {
    if (optionIdx < 0 || optionIdx >= m_states.size())
        return {};
    const Option &option = m_states.at(optionIdx).option;
    const int min = minOf(option);
    const int max = maxOf(option);
    if (min == max && min > 0)
        return text(QStringLiteral("optionPick")) + u' ' + QString::number(min);
    if (min != max && min >= 0 && max != 0)
        return text(QStringLiteral("optionPick")) + u' ' + QString::number(min) + QStringLiteral(" ~ ") +
               QString::number(max);
    return {};
}

bool OptionsEditor::required(int optionIdx) const {
    return optionIdx >= 0 && optionIdx < m_states.size() && minOf(m_states.at(optionIdx).option) >= 1;
}

// The index check the value methods share: null for a bad index or an option without value states.
// The pointer leads into `m_states`, so it must not be used after a change, which may detach the
// lists and move their data.
const OptionValueState *OptionsEditor::valueState(int optionIdx, int valueIdx) const {
    if (optionIdx < 0 || optionIdx >= m_states.size() || !m_states.at(optionIdx).optionValuesState)
        return nullptr;
    const QList<OptionValueState> &values = *m_states.at(optionIdx).optionValuesState;
    if (valueIdx < 0 || valueIdx >= values.size())
        return nullptr;
    return &values.at(valueIdx);
}

bool OptionsEditor::valueShown(int optionIdx, int valueIdx) const {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    // An absent stock differs from 0, so the value is shown.
    return value && value->optionValue.stock != 0;
}

OptionsEditor::ValueView OptionsEditor::valueView(int optionIdx, int valueIdx) const {
    // The option's limit goes first: with a max of 1 its values are exclusive, whatever max they
    // have themselves. A value without a max gets the stepper.
    if (optionIdx >= 0 && optionIdx < m_states.size() && maxOf(m_states.at(optionIdx).option) == 1)
        return ValueView::Single;
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    return value && value->optionValue.max == 1 ? ValueView::Toggle : ValueView::Stepper;
}

int OptionsEditor::quantity(int optionIdx, int valueIdx) const {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    return value ? value->quantity : 0;
}

int OptionsEditor::stepperLimit(int optionIdx, int valueIdx) const {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    if (!value)
        return 0;
    // A full option allows no more of any value, so the ceiling is what is already taken.
    // Otherwise 0 means that the value sets no limit, or does not exist.
    if (m_states.at(optionIdx).reachMaxLimit)
        return value->quantity;
    return value->optionValue.max.value_or(0);
}

// Writes the quantity without checking any maximum; the tap methods do that beforehand. A forced
// value set to 0 is back at 1 after `recompute`.
bool OptionsEditor::changeOptionValueQuantity(int optionIdx, int optionValueIdx, int quantity) {
    if (!valueState(optionIdx, optionValueIdx) || quantity < 0)
        return false;
    (*m_states[optionIdx].optionValuesState)[optionValueIdx].quantity = quantity;
    recompute();
    return true;
}

bool OptionsEditor::changeOptionValueQuantityForSingleOption(int optionIdx, int optionValueIdx,
                                                             int quantity) {
    if (!valueState(optionIdx, optionValueIdx) || quantity < 0)
        return false;
    // Clearing the whole option first makes the new value replace the old one; forced values
    // return in `recompute`.
    for (OptionValueState &value : *m_states[optionIdx].optionValuesState)
        value.quantity = 0;
    (*m_states[optionIdx].optionValuesState)[optionValueIdx].quantity = quantity;
    recompute();
    return true;
}

// Must run after every change of a quantity, or the totals and full flags go stale. Forced values
// are set before they are added, so they count towards the limit. With max 3 and quantities 2 and
// 1 the sum is 3 and the option is full; with max 0 it never is.
void OptionsEditor::recompute() {
    for (OptionState &state : m_states) {
        int sum = 0;
        if (state.optionValuesState) {
            for (OptionValueState &value : *state.optionValuesState) {
                // A value that must be taken once is chosen whenever the editor is drawn.
                if (isForced(value.optionValue))
                    value.quantity = 1;
                sum += value.quantity;
            }
        }
        const int max = maxOf(state.option);
        state.quantity = sum;
        state.reachMaxLimit = max >= 1 && sum >= max;
    }
}

OptionsEditor::TapResult OptionsEditor::tapSingle(int optionIdx, int valueIdx) {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    if (!value)
        return {};
    // A second tap on the chosen value clears it. The full flag is not asked, because choosing
    // another value swaps it for the old one instead of adding to it.
    return {changeOptionValueQuantityForSingleOption(optionIdx, valueIdx, value->quantity >= 1 ? 0 : 1), {}};
}

OptionsEditor::TapResult OptionsEditor::tapToggle(int optionIdx, int valueIdx) {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    if (!value)
        return {};
    const bool chosen = value->quantity >= 1;
    // Only switching on is refused when the option is full; a chosen value can still be switched
    // off to make room.
    if (m_states.at(optionIdx).reachMaxLimit && !chosen)
        return {false, text(QStringLiteral("overMaxLimit"))};
    return {changeOptionValueQuantity(optionIdx, valueIdx, chosen ? 0 : 1), {}};
}

OptionsEditor::TapResult OptionsEditor::stepUp(int optionIdx, int valueIdx) {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    if (!value)
        return {};
    const int limit = stepperLimit(optionIdx, valueIdx);
    const bool full = m_states.at(optionIdx).reachMaxLimit;
    // A limit of 0 does not block. Take an option with max 3 holding 2 and 1: it is full, so a
    // step up on the first value is refused with "(2)", its present quantity. If only the value's
    // own max is reached, the toast names that max.
    if (full || (limit > 0 && value->quantity + 1 > limit))
        return {false,
                text(QStringLiteral("overMaxLimit")) + QStringLiteral(" (") + QString::number(limit) + u')'};
    return {changeOptionValueQuantity(optionIdx, valueIdx, value->quantity + 1), {}};
}

OptionsEditor::TapResult OptionsEditor::stepDown(int optionIdx, int valueIdx) {
    const OptionValueState *value = valueState(optionIdx, valueIdx);
    if (!value)
        return {};
    // The floor is 0 even where the option's min is higher, so a customer can step down here and
    // up elsewhere.
    if (value->quantity - 1 < 0)
        return {false, text(QStringLiteral("overMinLimit")) + QStringLiteral(" (0)")};
    return {changeOptionValueQuantity(optionIdx, valueIdx, value->quantity - 1), {}};
}

qint64 OptionsEditor::getProductPrice() const {
    qint64 total = m_product.price;
    for (const OptionState &state : m_states) {
        if (!state.optionValuesState)
            continue;
        // Widened before the multiplication so that it runs in 64 bits. A product at 1000 with two
        // values at 125 gives 1250, shown as "$12.5"; the line's own quantity plays no part.
        for (const OptionValueState &value : *state.optionValuesState)
            total += qint64(value.quantity) * value.optionValue.price;
    }
    return total;
}

QString OptionsEditor::buttonLabel(bool editing) const {
    const QString action = text(editing ? QStringLiteral("save") : QStringLiteral("add")).toUpper();
    return QStringLiteral("($") + MoneyText::oneDecimal(getProductPrice()) + QStringLiteral(") ") + action;
}

// Returns option indexes; an empty list means that every minimum is met. Min 2 with quantities 1
// and 0 sums to 1 and is listed, as is an option with a min of 1 and no value states.
QList<int> OptionsEditor::shortOptions() const {
    QList<int> shortOnes;
    for (int i = 0; i < m_states.size(); ++i) {
        int sum = 0;
        for (const OptionValueState &value :
             m_states.at(i).optionValuesState.value_or(QList<OptionValueState>()))
            sum += value.quantity;
        if (sum < minOf(m_states.at(i).option))
            shortOnes << i;
    }
    return shortOnes;
}
