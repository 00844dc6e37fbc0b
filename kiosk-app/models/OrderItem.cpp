/*
 * Reads order lines from backend data and from the stored form, writes the stored form, and
 * expands a line into single units for syncing. The two readers differ in keys and in how they
 * treat identifiers and empty options, so they can't be swapped. toSyncJson depends on what the
 * readers left in sameItem and options: it needs an options list and enough identifiers, and takes
 * its price from unitPriceWithOptions.
 */
#include "models/OrderItem.h"

#include "models/JsonForms.h"

#include <stdexcept>

OrderItem OrderItem::fromApiJson(const JsonReader &r) {
    OrderItem item;
    const std::optional<QString> itemId = r.optString(QStringLiteral("itemId"));
    // The backend gives one identifier per line, so the list holds one entry or none but is always
    // set. toSyncJson needs one identifier per unit, so with this list alone it accepts a quantity
    // of at most 1.
    item.sameItem = itemId ? QStringList{*itemId} : QStringList{};
    item.quantity = r.integer<int>(QStringLiteral("quantity"));
    item.unitPrice = r.integer(QStringLiteral("unitPrice"));
    item.product = Product::fromApiJson(r.child(QStringLiteral("product")));
    // An empty options array is treated like a missing one and leaves the field unset. Code that
    // uses options after this reader can't tell the two apart.
    if (auto options = r.optList(QStringLiteral("options"), &OptionState::fromApiJson);
        options && !options->isEmpty())
        item.options = std::move(options);
    item.note = r.optString(QStringLiteral("note"));
    if (const auto zone = r.optChild(QStringLiteral("printZone")))
        item.printZone = PrintZone::fromJson(*zone);
    return item;
}

OrderItem OrderItem::fromJson(const JsonReader &r) {
    OrderItem item;
    item.quantity = r.truncated<int>(QStringLiteral("quantity"));
    item.unitPrice = r.truncated(QStringLiteral("unitPrice"));
    item.sameItem = r.optStringList(QStringLiteral("sameItem"));
    item.product = Product::fromJson(r.child(QStringLiteral("product")));
    // Unlike fromApiJson, this keeps an empty list as an empty list. The difference matters to
    // toSyncJson, which accepts an empty list but throws when the field is unset.
    item.options = r.optList(QStringLiteral("options"), &OptionState::fromJson);
    item.note = r.optString(QStringLiteral("note"));
    if (const auto zone = r.optChild(QStringLiteral("printZone")))
        item.printZone = PrintZone::fromJson(*zone);
    item.uuid = r.optString(QStringLiteral("uuid"));
    item.status = r.optEnumeration<OrderItemStatus>(QStringLiteral("status"));
    item.measuredValue = r.optNumber(QStringLiteral("measuredValue"));
    item.measureType = r.optEnumeration<MeasureType>(QStringLiteral("measureType"));
    item.pagerNum = r.optString(QStringLiteral("pagerNum"));
    item.discount = r.optTruncated(QStringLiteral("discount"));
    item.amountPaidInSplitPayment = r.optTruncated(QStringLiteral("amountPaidInSplitPayment"));
    item.quantityPaidInSplitPayment = r.optTruncated<int>(QStringLiteral("quantityPaidInSplitPayment"));
    return item;
}

OrderedJson OrderItem::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("quantity"), quantity);
    o.insert(QStringLiteral("unitPrice"), unitPrice);
    // The whole identifier list is stored under "sameItem", the key fromJson reads back, not under
    // the backend's "itemId".
    o.insert(QStringLiteral("sameItem"), sameItem);
    o.insert(QStringLiteral("product"), product.toJson());
    o.insert(QStringLiteral("options"), optListJson(options, &OptionState::toJson));
    o.insert(QStringLiteral("note"), note);
    o.insert(QStringLiteral("printZone"), optJson(printZone, &PrintZone::toJson));
    o.insert(QStringLiteral("uuid"), uuid);
    o.insert(QStringLiteral("status"), enumJson(status));
    o.insert(QStringLiteral("measuredValue"), measuredValue);
    o.insert(QStringLiteral("measureType"), enumJson(measureType));
    o.insert(QStringLiteral("pagerNum"), pagerNum);
    o.insert(QStringLiteral("discount"), discount);
    o.insert(QStringLiteral("amountPaidInSplitPayment"), amountPaidInSplitPayment);
    o.insert(QStringLiteral("quantityPaidInSplitPayment"), quantityPaidInSplitPayment);
    return o;
}

// Computed from the product and the options; the stored unitPrice field isn't used. A product at
// 1200 cents with groups worth 300 and 80 gives 1580. Without options the result is the product's
// price, and a group without a value list throws.
qint64 OrderItem::unitPriceWithOptions() const {
    qint64 price = product.price;
    for (const OptionState &o : options.value_or(QList<OptionState>{}))
        price += o.optionTotalPrice();
    return price;
}

OrderedJson OrderItem::toSyncJson() const {
    if (!options)
        throw std::logic_error("order line without options cannot be synced");
    const QStringList ids = sameItem.value_or(QStringList{});
    // Surplus identifiers are allowed and ignored. The check keeps the ids.at(i) access in the
    // loop below within range.
    if (ids.size() < quantity)
        throw std::logic_error("order line has fewer unit identifiers than units");
    // The parts shared by all units are built once before the loop; only the identifier differs
    // from unit to unit.
    const OrderedJson optionsJson = jsonforms::listJson(*options, &OptionState::toSyncJson);
    const OrderedJson zone = jsonforms::optJson(printZone, &PrintZone::toJson);
    const OrderedJson productJson = product.toSyncJson();
    const qint64 price = unitPriceWithOptions();
    OrderedJson units = OrderedJson::array();
    // Quantity 3 with identifiers a, b and c gives three entries, each with quantity 1 and its own
    // "itemId". Quantity 0 gives an empty array.
    for (int i = 0; i < quantity; ++i) {
        OrderedJson o = OrderedJson::object();
        o.insert(QStringLiteral("options"), optionsJson);
        o.insert(QStringLiteral("printZone"), zone);
        o.insert(QStringLiteral("product"), productJson);
        o.insert(QStringLiteral("quantity"), 1);
        o.insert(QStringLiteral("status"), "PROCESSING");
        o.insert(QStringLiteral("unitPrice"), price);
        o.insert(QStringLiteral("note"), note);
        o.insert(QStringLiteral("itemId"), ids.at(i));
        units.append(std::move(o));
    }
    return units;
}
