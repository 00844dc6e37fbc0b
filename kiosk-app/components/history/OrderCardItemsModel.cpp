/*
 * Turns order items into finished display strings once, in setItems(), so that data() only hands
 * out stored values. Names follow the language code passed in, while the note label comes from the
 * current interface texts. A language change therefore shows only after setItems() runs again.
 * Each call replaces the whole list in one model reset.
 */
#include "OrderCardItemsModel.h"

#include "l10n/LocalizedTexts.h"
#include "printing/PrintAmounts.h"

void OrderCardItemsModel::setItems(const QList<OrderItem> &items, const QString &languageCode) {
    const QString noteLabel = LocalizedTexts::instance()->byKey(QStringLiteral("note"));
    QList<Row> rows;
    rows.reserve(items.size());
    for (const OrderItem &item : items) {
        Row row;
        row.quantityText = QString::number(item.quantity) + QStringLiteral(" X ");
        row.name = item.product.getNameByLocale(languageCode);
        for (const OptionState &option : item.options.value_or(QList<OptionState>())) {
            QVariantList values;
            for (const OptionValueState &value :
                 option.optionValuesState.value_or(QList<OptionValueState>())) {
                // Values with no quantity were not chosen, so they are left out.
                if (value.quantity <= 0)
                    continue;
                const qint64 price = value.optionValue.price;
                values.append(QVariantMap{
                    {QStringLiteral("name"), value.optionValue.getNameByLocale(languageCode)},
                    {QStringLiteral("price"),
                     price > 0 ? QStringLiteral(" ($") + PrintAmounts::shortForm(price) + u')' : QString()},
                    {QStringLiteral("quantity"), QStringLiteral("X ") + QString::number(value.quantity)},
                });
            }
            // A group whose values were all skipped is dropped; otherwise its heading would stand
            // with nothing beneath it.
            if (values.isEmpty())
                continue;
            row.options.append(QVariantMap{
                {QStringLiteral("name"), option.option.getNameByLocale(languageCode) + u':'},
                {QStringLiteral("values"), values},
            });
        }
        if (item.note && !item.note->isEmpty())
            row.noteText = noteLabel + QStringLiteral(": ") + *item.note;
        rows.append(std::move(row));
    }
    // The rows are complete before the reset begins, and m_rows changes only between the two
    // calls, as attached views require.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OrderCardItemsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrderCardItemsModel::data(const QModelIndex &index, int role) const {
    // Turns away invalid, foreign and out-of-range indexes, which keeps the at() below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case QuantityTextRole:
        return row.quantityText;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case OptionsRole:
        return row.options;
    case NoteTextRole:
        return row.noteText;
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderCardItemsModel::roleNames() const {
    return {{QuantityTextRole, "quantityText"},
            {NameRole, "name"},
            {OptionsRole, "options"},
            {NoteTextRole, "noteText"}};
}
