/*
 * Holds the working copy of one cart line while the customer edits it, and writes it to the cart
 * on confirm. setLine builds an OptionsEditor from the line; taps go to that editor, and its
 * result decides between a refresh signal and a toast. Whether the line carries an id decides if
 * confirm updates an existing item or adds a new one. Both a line and a cart must be set before
 * confirm can succeed, and the cart also gives access to toasts and dialogs.
 */
#include "ProductOptionsState.h"

#include "CartLineHandle.h"
#include "LiveTextEditing.h"
#include "MoneyText.h"
#include "TextLimits.h"
#include "l10n/LocalizedTexts.h"
#include "states/CartState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

namespace {

QString language() {
    return LocalizedTexts::instance()->languageCode();
}

// Stepper leaves the switch and shares the final return, which also covers a value outside the
// named cases.
QString viewName(OptionsEditor::ValueView view) {
    switch (view) {
    case OptionsEditor::ValueView::Single:
        return QStringLiteral("single");
    case OptionsEditor::ValueView::Toggle:
        return QStringLiteral("toggle");
    case OptionsEditor::ValueView::Stepper:
        break;
    }
    return QStringLiteral("stepper");
}

} // namespace

ProductOptionsState::ProductOptionsState(QObject *parent)
    : QObject(parent) {}

ProductOptionsState::~ProductOptionsState() = default;

void ProductOptionsState::setCart(CartState *cart) {
    if (m_cart == cart)
        return;
    m_cart = cart;
    emit changed();
}

// Assembled from the editor on each read, so it reflects the current selections and note and not
// the line first passed in. It is an invalid QVariant until a line has been set.
QVariant ProductOptionsState::line() const {
    if (!m_editor)
        return {};
    CartItem item;
    item.product = m_editor->product();
    item.options = m_editor->optionStates();
    item.note = m_note;
    item.itemUuid = m_lineId;
    return QVariant::fromValue(item);
}

// QML may pass either a CartLineHandle object or a plain CartItem. Anything else is ignored and
// the current line stays.
void ProductOptionsState::setLine(const QVariant &line) {
    if (auto *handle = qobject_cast<CartLineHandle *>(line.value<QObject *>()))
        setLine(handle->line());
    else if (line.canConvert<CartItem>())
        setLine(line.value<CartItem>());
}

// Replacing the editor discards the selections made on the previous line. The invalid marks are
// option indexes of that line, so they must go too. Three signals follow because the properties
// are split among them.
void ProductOptionsState::setLine(const CartItem &line) {
    m_editor = std::make_unique<OptionsEditor>(line);
    m_lineId = line.itemUuid;
    m_note = TextLimits::firstGraphemes(line.note.value_or(QString()), kNoteLimit);
    m_invalid.clear();
    emit changed();
    emit selectionChanged();
    emit noteChanged();
}

void ProductOptionsState::setFlatMode(bool flat) {
    if (m_flat == flat)
        return;
    m_flat = flat;
    emit changed();
}

QString ProductOptionsState::productName() const {
    return m_editor ? m_editor->product().getNameByLocale(language()) : QString();
}

QVariantList ProductOptionsState::options() const {
    QVariantList rows;
    if (!m_editor)
        return rows;
    const QString lang = language();
    const QList<OptionState> &states = m_editor->optionStates();
    for (int o = 0; o < states.size(); ++o) {
        QVariantList values;
        // An option without value states still gets a row, with an empty value list.
        const QList<OptionValueState> valueStates =
            states.at(o).optionValuesState.value_or(QList<OptionValueState>());
        for (int v = 0; v < valueStates.size(); ++v) {
            // Hidden values are skipped, but valueIdx keeps the editor's numbering. If the middle
            // one of three is hidden, the entries carry 0 and 2, so taps must send valueIdx and
            // not the position on screen.
            if (!m_editor->valueShown(o, v))
                continue;
            const OptionValue &value = valueStates.at(v).optionValue;
            values << QVariantMap{
                {QStringLiteral("valueIdx"), v},
                {QStringLiteral("name"), value.getNameByLocale(lang)},
                {QStringLiteral("priceText"),
                 value.price > 0 ? QStringLiteral("(+$") + MoneyText::oneDecimal(value.price) + u')'
                                 : QString()},
                {QStringLiteral("quantity"), valueStates.at(v).quantity},
                {QStringLiteral("chosen"), valueStates.at(v).quantity >= 1},
                {QStringLiteral("view"), viewName(m_editor->valueView(o, v))},
                {QStringLiteral("limit"), m_editor->stepperLimit(o, v)},
                {QStringLiteral("imgUrl"), value.imgUrl.value_or(QString())},
            };
        }
        rows << QVariantMap{
            {QStringLiteral("name"), m_editor->optionName(o, lang)},
            {QStringLiteral("pickLine"), m_editor->pickLine(o)},
            {QStringLiteral("required"), m_editor->required(o)},
            {QStringLiteral("invalid"), m_invalid.contains(o)},
            {QStringLiteral("full"), states.at(o).reachMaxLimit},
            {QStringLiteral("values"), values},
        };
    }
    return rows;
}

QString ProductOptionsState::buttonLabel() const {
    return m_editor ? m_editor->buttonLabel(editing()) : QString();
}

QString ProductOptionsState::noteCounter() const {
    return TextLimits::counter(m_note, kNoteLimit);
}

// The comparison is made after cutting, so typing a 31st character at the end of a full note
// changes nothing and sends no signal.
void ProductOptionsState::updateNote(const QString &text) {
    const QString taken = TextLimits::firstGraphemes(text, kNoteLimit);
    if (taken == m_note)
        return;
    m_note = taken;
    emit noteChanged();
}

void ProductOptionsState::showToast(const QString &text, bool bottom) {
    if (m_cart)
        m_cart->element().showToast(text, bottom ? ToastPosition::Bottom : ToastPosition::Center);
}

// A toast appears only when the tap changed nothing; a change takes precedence over any text in
// the result.
void ProductOptionsState::afterTap(const OptionsEditor::TapResult &result) {
    if (result.changed)
        emit selectionChanged();
    else if (!result.toast.isEmpty())
        showToast(result.toast, true);
}

void ProductOptionsState::tapSingle(int optionIdx, int valueIdx) {
    if (m_editor)
        afterTap(m_editor->tapSingle(optionIdx, valueIdx));
}

void ProductOptionsState::tapToggle(int optionIdx, int valueIdx) {
    if (m_editor)
        afterTap(m_editor->tapToggle(optionIdx, valueIdx));
}

void ProductOptionsState::stepUp(int optionIdx, int valueIdx) {
    if (m_editor)
        afterTap(m_editor->stepUp(optionIdx, valueIdx));
}

void ProductOptionsState::stepDown(int optionIdx, int valueIdx) {
    if (m_editor)
        afterTap(m_editor->stepDown(optionIdx, valueIdx));
}

// Unlike the taps, a refused quantity is dropped without a toast.
void ProductOptionsState::changeOptionValueQuantity(int optionIdx, int optionValueIdx, int quantity) {
    if (m_editor && m_editor->changeOptionValueQuantity(optionIdx, optionValueIdx, quantity))
        emit selectionChanged();
}

// The checks run before any write, so a short option leaves the cart untouched. The return value
// is true just when the cart was told to add or update the line.
bool ProductOptionsState::confirm() {
    if (!m_editor || !m_cart)
        return false;
    const QList<int> shortOnes = m_editor->shortOptions();
    if (!shortOnes.isEmpty()) {
        showToast(LocalizedTexts::instance()->byKey(QStringLiteral("checkOptions")), false);
        if (!editing()) {
            // The marks are part of the options() rows, hence selectionChanged. They stay until
            // another failed confirm replaces them or a new line is set.
            m_invalid = shortOnes;
            emit selectionChanged();
        }
        return false;
    }
    // A copy, so the animation key used after closeHost doesn't depend on the editor still holding
    // this product.
    const Product product = m_editor->product();
    if (editing()) {
        // The line is found by its id at the moment of saving, never by a position taken earlier.
        const QList<CartItem> &items = m_cart->items();
        int index = -1;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).itemUuid == m_lineId) {
                index = i;
                break;
            }
        }
        // The line left the cart while it was being edited. The host closes and nothing is saved,
        // so the line is not added back.
        if (index < 0) {
            emit closeHost();
            return false;
        }
        m_cart->updateCartItem(index, m_note, m_editor->optionStates(), product);
        emit closeHost();
        return true;
    }
    // The cart is updated before closeHost, so the host reacts to a finished add. The second
    // signal then depends on the ordering mode.
    m_cart->addToCart(m_editor->optionStates(), product, m_note);
    emit closeHost();
    if (m_flat)
        emit addedToCart(product.animationKey);
    else
        emit closeCategoryPage();
    return true;
}

void ProductOptionsState::editNote() {
    if (!m_cart)
        return;
    // The dialog's callback can run after this object is gone, so it checks a guarded pointer.
    // Going through updateNote applies the length limit to the typed text.
    QPointer self(this);
    LiveTextEditing::open(m_cart->element().dialogs(), this, m_note, [self](const QString &typed) {
        if (self)
            self->updateNote(typed);
    });
}
