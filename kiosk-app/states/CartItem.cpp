/*
 * Turns one cart line into three forms: the backend's order item, a database row and the station's
 * item. createItemUuid has to run before toOrderItem, which refuses a line without unit ids, while
 * the two JSON forms work without them. linePrice, with the options added in, feeds both JSON
 * forms; the row keeps the product price and the options apart.
 */
#include "CartItem.h"

#include <QUuid>

#include <stdexcept>

namespace {
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString text(const OrderedJson &json) {
    return QString::fromUtf8(json.toJson());
}
} // namespace

void CartItem::createItemUuid() {
    if (!sameItem)
        sameItem = QStringList();
    // The line id doubles as the first unit id: with quantity 3 the list becomes the line id and
    // two fresh ids, and a second call adds nothing.
    if (!itemUuid) {
        itemUuid = newUuid();
        sameItem->append(*itemUuid);
    }
    while (sameItem->size() < quantity)
        sameItem->append(newUuid());
}

// Price of one unit, since quantity is not multiplied in: a product of 1200 with options of 150
// and 50 gives 1400 whether quantity is 1 or 2.
qint64 CartItem::linePrice() const {
    qint64 price = product.price;
    for (const OptionState &option : options)
        price += option.optionTotalPrice();
    return price;
}

OrderedJson CartItem::toJson() const {
    OrderedJson chosen = OrderedJson::array();
    for (const OptionState &option : options) {
        if (option.quantity > 0)
            chosen.append(option.toApiJson());
    }
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("productId"), product.id);
    json.insert(QStringLiteral("price"), linePrice());
    json.insert(QStringLiteral("quantity"), quantity);
    json.insert(QStringLiteral("options"), std::move(chosen));
    json.insert(QStringLiteral("note"), note.value_or(QString()));
    json.insert(QStringLiteral("pagerNum"), QString());
    return json;
}

OrderItemsCompanion CartItem::toOrderItem(const QString &orderId) const {
    if (orderId.isEmpty())
        throw std::invalid_argument("an order line needs its order id");
    if (!sameItem || sameItem->isEmpty())
        throw std::invalid_argument("an order line needs its unit ids (createItemUuid)");
    OrderedJson stored = OrderedJson::array();
    // Unlike the JSON forms, the row keeps options of quantity 0 too.
    for (const OptionState &option : options)
        stored.append(option.toJson());
    OrderItemsCompanion row;
    row.uuid = itemUuid.value_or(newUuid());
    row.orderId = orderId;
    row.productId = product.id;
    // Fixed at 1 whatever the line's quantity; the units are told by the ids joined in sameItem.
    row.quantity = qint64(1);
    row.unitPrice = product.price;
    row.product = text(product.toJson());
    row.note = Value<QString>::ofNullable(note);
    row.options = text(stored);
    row.printZone =
        product.printZone ? Value<QString>(text(product.printZone->toJson())) : Value<QString>::null();
    row.discount = qint64(0);
    row.amountPaidInSplitPayment = qint64(0);
    row.quantityPaidInSplitPayment = qint64(0);
    row.sameItem = sameItem->join(u'|');
    return row;
}

OrderedJson CartItem::toSocketItem() const {
    OrderedJson chosen = OrderedJson::array();
    for (const OptionState &option : options) {
        if (option.quantity > 0)
            chosen.append(option.toJson());
    }
    OrderedJson summary = OrderedJson::object();
    summary.insert(QStringLiteral("id"), product.id);
    summary.insert(QStringLiteral("name"), product.name);
    summary.insert(QStringLiteral("price"), product.price);
    OrderedJson json = OrderedJson::object();
    // Neither itemUuid nor the unit ids go out here, so the results of two calls for one line
    // cannot be matched by id.
    json.insert(QStringLiteral("itemId"), newUuid());
    json.insert(QStringLiteral("quantity"), 1);
    json.insert(QStringLiteral("unitPrice"), linePrice());
    json.insert(QStringLiteral("status"), QStringLiteral("PROCESSING"));
    json.insert(QStringLiteral("options"), std::move(chosen));
    json.insert(QStringLiteral("note"), note.value_or(QString()));
    json.insert(QStringLiteral("product"), std::move(summary));
    return json;
}
