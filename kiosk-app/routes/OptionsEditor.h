#pragma once

#include "states/CartItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the options editor, without any screen: the working selections of one cart line,
// their limits and what each tap on a value view does. An absent min counts as 0 and an absent
// max as 0 (no limit), so data without them can still be chosen and checked.
class OptionsEditor {
public:
    enum class ValueView { Single, Toggle, Stepper };

    // The answer to a tap: a change was made, or a toast explains the refusal.
    struct TapResult {
        bool changed = false;
        QString toast;
    };

    // Copies the line's selections (the line itself changes only when saved) and applies the forced
    // values.
    explicit OptionsEditor(const CartItem &line);

    [[nodiscard]] const Product &product() const { return m_product; }
    [[nodiscard]] const QList<OptionState> &optionStates() const { return m_states; }

    // Header lines of one option: the name upper-cased, then "Pick ..." and "*Required" as they apply.
    [[nodiscard]] QString optionName(int optionIdx, const QString &language) const;
    [[nodiscard]] QString pickLine(int optionIdx) const;
    [[nodiscard]] bool required(int optionIdx) const;

    [[nodiscard]] static int minOf(const Option &option) { return option.min.value_or(0); }
    [[nodiscard]] static int maxOf(const Option &option) { return option.max.value_or(0); }

    // Whether a value is listed (a present stock of 0 is not) and which view draws it.
    [[nodiscard]] bool valueShown(int optionIdx, int valueIdx) const;
    [[nodiscard]] ValueView valueView(int optionIdx, int valueIdx) const;
    [[nodiscard]] int quantity(int optionIdx, int valueIdx) const;
    // The stepper's ceiling: the value's quantity once the option is full, else the value's max.
    [[nodiscard]] int stepperLimit(int optionIdx, int valueIdx) const;

    // The handlers of the multiple- and single-choice views. Out-of-range indexes change nothing.
    bool changeOptionValueQuantity(int optionIdx, int optionValueIdx, int quantity);
    bool changeOptionValueQuantityForSingleOption(int optionIdx, int optionValueIdx, int quantity);

    // Taps on the value views, with the toasts they may show.
    TapResult tapSingle(int optionIdx, int valueIdx);
    TapResult tapToggle(int optionIdx, int valueIdx);
    TapResult stepUp(int optionIdx, int valueIdx);
    TapResult stepDown(int optionIdx, int valueIdx);

    // Product price plus every chosen value, in cents.
    [[nodiscard]] qint64 getProductPrice() const;
    // "($12.5) ADD" or "($12.5) SAVE".
    [[nodiscard]] QString buttonLabel(bool editing) const;
    // The options whose chosen total is below their min, in order.
    [[nodiscard]] QList<int> shortOptions() const;

private:
    [[nodiscard]] const OptionValueState *valueState(int optionIdx, int valueIdx) const;
    void recompute();

    Product m_product;
    QList<OptionState> m_states;
};
