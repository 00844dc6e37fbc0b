#pragma once

#include "OptionsEditor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "states/CartState.h"

// The options editor's view state: one cart line's working selections, the note and the confirm
// button. The page or dialog hosting it makes it and closes itself on `closeHost`.
class ProductOptionsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The cart the line goes into.
    Q_PROPERTY(CartState *cart READ cart WRITE setCart NOTIFY changed)
    // The line to edit or the fresh line to fill (a CartItem in a QVariant).
    Q_PROPERTY(QVariant line READ line WRITE setLine NOTIFY changed)
    // True when saving an existing line (it has a line id), false when adding.
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    // Flat ordering flies the tile to the cart; step ordering closes the category page as well.
    Q_PROPERTY(bool flatMode READ flatMode WRITE setFlatMode NOTIFY changed)
    // The product name in the display language.
    Q_PROPERTY(QString productName READ productName NOTIFY changed)
    // One entry per option: name, pickLine, required, invalid and values (see optionRows()).
    Q_PROPERTY(QVariantList options READ options NOTIFY selectionChanged)
    // "($12.5) ADD".
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY selectionChanged)
    // The note (at most 30 characters) and its counter "N/30".
    Q_PROPERTY(QString note READ note WRITE updateNote NOTIFY noteChanged)
    Q_PROPERTY(QString noteCounter READ noteCounter NOTIFY noteChanged)
public:
    static constexpr int kNoteLimit = 30;

    explicit ProductOptionsState(QObject *parent = nullptr);
    ~ProductOptionsState() override;

    [[nodiscard]] CartState *cart() const { return m_cart; }
    void setCart(CartState *cart);
    [[nodiscard]] QVariant line() const;
    void setLine(const QVariant &line);
    void setLine(const CartItem &line);
    [[nodiscard]] bool editing() const { return m_lineId.has_value(); }
    [[nodiscard]] bool flatMode() const { return m_flat; }
    void setFlatMode(bool flat);
    [[nodiscard]] QString productName() const;
    [[nodiscard]] QVariantList options() const;
    [[nodiscard]] QString buttonLabel() const;
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] QString noteCounter() const;
    [[nodiscard]] const OptionsEditor *editor() const { return m_editor.get(); }
    [[nodiscard]] const QList<int> &invalidOptions() const { return m_invalid; }

    // Takes the note typed so far; text past the 30th character is not taken.
    Q_INVOKABLE void updateNote(const QString &text);
    // Opens the keyboard dialog on the note; each key it reports becomes the note at once.
    Q_INVOKABLE void editNote();
    Q_INVOKABLE void tapSingle(int optionIdx, int valueIdx);
    Q_INVOKABLE void tapToggle(int optionIdx, int valueIdx);
    Q_INVOKABLE void stepUp(int optionIdx, int valueIdx);
    Q_INVOKABLE void stepDown(int optionIdx, int valueIdx);
    // The stepper's report: the quantity it accepted (its own limits already checked).
    Q_INVOKABLE void changeOptionValueQuantity(int optionIdx, int optionValueIdx, int quantity);
    // Adds or saves when no option is short; otherwise toasts (and, when adding, marks them).
    Q_INVOKABLE bool confirm();

signals:
    void changed();
    void selectionChanged();
    void noteChanged();
    // The line went into the cart or was saved: the host closes.
    void closeHost();
    // Flat mode after an add: the tile of this product flies to the cart button.
    void addedToCart(quint64 animationKey);
    // Step mode after an add: the category page closes too.
    void closeCategoryPage();

private:
    void showToast(const QString &text, bool bottom);
    void afterTap(const OptionsEditor::TapResult &result);

    QPointer<CartState> m_cart;
    std::unique_ptr<OptionsEditor> m_editor;
    std::optional<QString> m_lineId;
    QString m_note;
    QList<int> m_invalid;
    bool m_flat = true;
};
