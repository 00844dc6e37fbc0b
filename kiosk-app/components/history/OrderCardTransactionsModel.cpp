/*
 * Formats each payment transaction into a fixed run of text lines when setTransactions() is
 * called, and serves them unchanged from data(). Labels and times are fixed at that moment, so a
 * new language or time zone needs another call. Each call replaces the list in one model reset.
 */
#include "OrderCardTransactionsModel.h"

#include "l10n/LocalizedTexts.h"
#include "printing/PrintAmounts.h"
#include "utils/json/EnumText.h"

namespace {
template<typename E>
QString nameOf(const std::optional<E> &value) {
    // An absent value gives an empty name, leaving the label alone on its line.
    return value ? EnumText<E>::name(*value) : QString();
}
} // namespace

QString OrderCardTransactionsModel::dateTimeText(const QDateTime &at, const QTimeZone &zone) {
    return at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void OrderCardTransactionsModel::setTransactions(const QList<Transaction> &transactions,
                                                 const QTimeZone &zone) {
    const LocalizedTexts *tr = LocalizedTexts::instance();
    const auto text = [tr](const char *key) {
        return tr->byKey(QString::fromLatin1(key));
    };
    QList<Row> rows;
    rows.reserve(transactions.size());
    for (const Transaction &tx : transactions) {
        Row row;
        row.uuid = tx.uuid.value_or(QString());
        // Six lines result for each transaction, in this order. Labels and values are joined
        // directly, so any separator has to be part of the localized text. A missing amount counts
        // as 0, and the last line either gives the completion time or says the payment has not
        // finished.
        row.lines << text("txId") + row.uuid << text("txStatus") + nameOf(tx.status)
                  << text("txPaymentMethod") + nameOf(tx.method)
                  << text("txAmount") + u'$' + PrintAmounts::shortForm(tx.amount.value_or(0))
                  << text("txCreatedAt") + (tx.createdAt ? dateTimeText(*tx.createdAt, zone) : QString())
                  << (tx.finishedAt ? text("txCompletedAt") + dateTimeText(*tx.finishedAt, zone)
                                    : text("txNotFinished"));
        rows.append(std::move(row));
    }
    // m_rows may change only inside the reset, so that views drop their old indexes first.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OrderCardTransactionsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OrderCardTransactionsModel::data(const QModelIndex &index, int role) const {
    // Past this check the row is known to exist, so at() stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case UuidRole:
        return row.uuid;
    case Qt::DisplayRole:
    case LinesRole:
        return row.lines;
    default:
        return {};
    }
}

QHash<int, QByteArray> OrderCardTransactionsModel::roleNames() const {
    return {{UuidRole, "uuid"}, {LinesRole, "lines"}};
}
