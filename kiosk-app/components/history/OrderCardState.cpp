/*
 * Holds one optional order with its transactions and turns them into the card's texts. setOrder()
 * replaces both, refills the two list models and emits changed(), after which the text getters
 * compute afresh on each read. The models store finished strings, so a language switch has to
 * refill them as well. With no order, the getters return empty values and reprint() does nothing.
 */
#include "OrderCardState.h"

#include "l10n/LocalizedTexts.h"
#include "printing/PrintAmounts.h"
#include "utils/DateTimeUtil.h"
#include "utils/json/EnumText.h"

namespace {
const QString kDayTime = QStringLiteral("HH:mm dd/MM");

QString localized(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}

QVariantMap row(const char *kind, const QString &text) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("text"), text}};
}
} // namespace

OrderCardState::OrderCardState(OrderPrinterFactory printer, UiServices *ui, Language language, QTimeZone zone,
                               QObject *parent)
    : QObject(parent)
    , m_language(std::move(language))
    , m_zone(std::move(zone))
    , m_reprint(std::move(printer), ui) {
    // The reprinting property shares the changed() signal, so the job's start and end are passed
    // on through it.
    connect(&m_reprint, &ReprintJob::runningChanged, this, &OrderCardState::changed);
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        rebuildModels();
        emit changed();
    });
}

void OrderCardState::setOrder(const std::optional<Order> &order, const QList<Transaction> &transactions) {
    m_order = order;
    // Transactions given without an order are discarded, so the list never shows payments for an
    // empty card.
    m_transactions = order ? transactions : QList<Transaction>();
    rebuildModels();
    emit changed();
}

void OrderCardState::rebuildModels() {
    // Names are read in the language the callback reports, or with an empty code when no callback
    // was given; the labels follow LocalizedTexts instead.
    m_items.setItems(m_order ? m_order->items : QList<OrderItem>(), m_language ? m_language() : QString());
    m_transactionsModel.setTransactions(m_transactions, m_zone);
}

QString OrderCardState::title() const {
    if (!m_order)
        return {};
    return localized(EnumText<OrderType>::name(m_order->type)) + QStringLiteral(" (#") +
           QString::number(m_order->orderNumber) + u')';
}

QString OrderCardState::timeLine() const {
    if (!m_order)
        return {};
    QString line = m_order->createdAt.toTimeZone(m_zone).toString(kDayTime);
    if (m_order->type == OrderType::DINEIN)
        line += QStringLiteral(" (") + m_order->tableCode.value_or(QString()) + u')';
    return line;
}

QString OrderCardState::note() const {
    return m_order ? m_order->clientNote.value_or(QString()) : QString();
}

QVariantList OrderCardState::pickupRows() const {
    // The type must match as well as the detail being present, so a leftover detail on another
    // kind of order is not shown.
    if (!m_order || m_order->type != OrderType::TAKEAWAY || !m_order->takeAwayDetail)
        return {};
    const TakeAwayDetail &d = *m_order->takeAwayDetail;
    QVariantList rows;
    if (d.deliveryProvider)
        rows << row("provider", *d.deliveryProvider);
    // The time row is added even when no pick-up time is stored, with 0 passed on; the other rows
    // appear only when their value exists.
    rows << row("time", DateTimeUtil::formatDisplay(d.pickUpTime.value_or(0), kDayTime, m_zone));
    if (d.customerName)
        rows << row("person", *d.customerName);
    if (d.phone)
        rows << row("phone", *d.phone);
    return rows;
}

QVariantList OrderCardState::deliveryRows() const {
    if (!m_order || m_order->type != OrderType::DELIVERY || !m_order->deliveryDetail)
        return {};
    const DeliveryDetail &d = *m_order->deliveryDetail;
    const DeliveryAddress &a = d.address;
    // Without both street and city the place stays empty rather than showing bare separators.
    // Otherwise the parts join as "1 High St, Perth 6000 WA".
    const QString place =
        a.address1.isEmpty() && a.city.isEmpty()
            ? QString()
            : a.address1 + QStringLiteral(", ") + a.city + u' ' + a.postCode + u' ' + a.state;
    // All four rows are returned even if a text is empty, unlike the pick-up rows.
    return {row("time", DateTimeUtil::formatDisplay(d.expectArriveTime, kDayTime, m_zone)),
            row("person", d.name), row("phone", d.phone), row("place", place)};
}

QString OrderCardState::itemCountText() const {
    if (!m_order)
        return {};
    return QString::number(m_order->itemQuantity()) + u' ' + localized(QStringLiteral("items"));
}

QString OrderCardState::totalText() const {
    if (!m_order)
        return {};
    return localized(QStringLiteral("total")) + QStringLiteral(": $") +
           PrintAmounts::shortForm(m_order->amount);
}

void OrderCardState::reprint() {
    // The order and its transactions go to the job together, so the reprint covers what the card
    // shows.
    if (m_order)
        m_reprint.start(*m_order, m_transactions);
}
