/*
 * Presents the cart's lines as a flat, read-only list whose texts are built from the live cart on
 * each data() call, in the current language. Nothing is cached, so a change of cart, cart content
 * or language is announced by a full model reset that makes views read every row again. Editing
 * and removing take a line id, which indexOfLine() turns into a position right before it is used,
 * with an empty result when there is no match.
 */
#include "CartListModel.h"

#include "MoneyText.h"
#include "l10n/LocalizedTexts.h"
#include "states/CartState.h"

namespace {

QString language() {
    return LocalizedTexts::instance()->languageCode();
}

} // namespace

CartListModel::CartListModel(QObject *parent)
    : QAbstractListModel(parent) {
    // Names, option rows and the note label depend on the language, so a switch makes every row
    // stale even though the cart itself did not change.
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void CartListModel::setCart(CartState *cart) {
    if (m_cart == cart)
        return;
    beginResetModel();
    // Without this the previous cart, if still alive, would go on resetting a model that no longer
    // shows it.
    if (m_cart)
        disconnect(m_cart, nullptr, this, nullptr);
    m_cart = cart;
    endResetModel();
    if (m_cart) {
        // The cart says only that something changed; a few lines are cheap to lay out again.
        connect(m_cart, &CartState::changed, this, [this] {
            beginResetModel();
            endResetModel();
        });
        // QPointer is already null when destroyed is emitted, so the reset makes views read zero
        // rows.
        connect(m_cart, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }
    emit cartChanged();
}

int CartListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent means a view asks for children of a line, and a flat list has none.
    return parent.isValid() || !m_cart ? 0 : int(m_cart->items().size());
}

QStringList CartListModel::optionRows(const CartItem &line, const QString &lang) {
    QStringList rows;
    for (const OptionState &option : line.options) {
        if (option.quantity <= 0)
            continue;
        QStringList entries;
        for (const OptionValueState &value : option.optionValuesState.value_or(QList<OptionValueState>())) {
            if (value.quantity <= 0)
                continue;
            QString entry = value.optionValue.getNameByLocale(lang);
            if (value.optionValue.price > 0)
                entry += QStringLiteral(" ($") + MoneyText::twoDecimals(value.optionValue.price) + u')';
            entry += QStringLiteral("  ×") + QString::number(value.quantity);
            entries << entry;
        }
        rows << option.option.getNameByLocale(lang) + QStringLiteral(": ") +
                    entries.join(QStringLiteral(", "));
    }
    return rows;
}

QString CartListModel::noteRow(const CartItem &line) {
    if (!line.note || line.note->isEmpty())
        return {};
    return LocalizedTexts::instance()->byKey(QStringLiteral("note")) + QStringLiteral(": ") + *line.note;
}

QVariant CartListModel::data(const QModelIndex &index, int role) const {
    // checkIndex() tests the row against rowCount(), which keeps the at() below within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_cart)
        return {};
    const CartItem &line = m_cart->items().at(index.row());
    switch (role) {
    case LineIdRole:
        // A line without an id yields an empty string, which indexOfLine() refuses, so it cannot
        // be edited or removed through this model.
        return line.itemUuid.value_or(QString());
    case Qt::DisplayRole:
    case NameRole:
        return line.product.getNameByLocale(language());
    case OptionRowsRole:
        return optionRows(line, language());
    case NoteRowRole:
        return noteRow(line);
    case PriceTextRole:
        return u'$' + MoneyText::twoDecimals(line.linePrice());
    default:
        return {};
    }
}

QHash<int, QByteArray> CartListModel::roleNames() const {
    return {{LineIdRole, "lineId"},
            {NameRole, "name"},
            {OptionRowsRole, "optionRows"},
            {NoteRowRole, "noteRow"},
            {PriceTextRole, "priceText"}};
}

int CartListModel::indexOfLine(const QString &lineId) const {
    if (!m_cart || lineId.isEmpty())
        return -1;
    const QList<CartItem> &items = m_cart->items();
    for (int i = 0; i < items.size(); ++i) {
        // itemUuid is optional, and an unset one never equals a string; with duplicate ids the
        // first line wins.
        if (items.at(i).itemUuid == lineId)
            return i;
    }
    return -1;
}

QVariant CartListModel::lineForEdit(const QString &lineId) const {
    const int index = indexOfLine(lineId);
    if (index < 0)
        return {};
    // An index of zero or more also proves that m_cart is not null.
    return QVariant::fromValue(m_cart->items().at(index));
}

QString CartListModel::productName(const QString &lineId) const {
    const int index = indexOfLine(lineId);
    return index < 0 ? QString() : m_cart->items().at(index).product.getNameByLocale(language());
}

bool CartListModel::removeLine(const QString &lineId) {
    const int index = indexOfLine(lineId);
    if (index < 0)
        return false;
    m_cart->removeFromCart(index);
    return true;
}
