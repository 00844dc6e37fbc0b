/*
 * Keeps the demo restaurant's orders and payment transactions in memory as the JSON objects that
 * callers receive. createOrder and addItems build their lines from the restaurant's menu and then
 * recompute the totals. createTransaction opens a payment against a stored order, and approve,
 * called directly or through pollTransaction, marks both as paid. A Windcave payment advances by
 * the number of polls, not by time, and a pressed button takes effect at the next poll.
 */
#include "DemoOrderBook.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString text(const QJsonObject &o, const char *key) {
    return o.value(QLatin1String(key)).toString();
}

// A missing or non-numeric field reads as 0, and a fraction is cut off, so 19.9 gives 19. The
// bound also keeps the cast to qint64 defined, as converting an infinite or far too large double
// is not.
qint64 number(const QJsonObject &o, const char *key) {
    const double d = o.value(QLatin1String(key)).toDouble();
    return std::isfinite(d) && std::abs(d) < 1e12 ? qint64(d) : 0;
}

// The cents are padded to two digits: 1205 gives "12.05".
QString dollars(qint64 cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

// Returns the first match, or an empty object when there is none, which callers test with isEmpty.
QJsonObject findBy(const QJsonArray &list, const char *key, const QString &wanted) {
    for (const QJsonValue &v : list) {
        if (v.toObject().value(QLatin1String(key)).toString() == wanted)
            return v.toObject();
    }
    return {};
}

// The display and receipt fields of a finished, approved purchase, used by pollTransaction as the
// last answer.
QJsonObject stationReceipt(const QString &storeName, qint64 amount) {
    // Both values go into one arg call, so a percent sign in the store name is not taken for a
    // placeholder. The name is cut to 27 characters, the same width that RcptW reports.
    const QString receipt = QStringLiteral("%1\n\nPURCHASE\nCARD ****4242\nTOTAL   AUD %2\n\nAPPROVED\n")
                                .arg(storeName.left(27), dollars(amount));
    return QJsonObject{
        {QStringLiteral("DL1"), QStringLiteral("APPROVED")},
        {QStringLiteral("DL2"), QStringLiteral("AUD ") + dollars(amount)},
        {QStringLiteral("B1"), QString()},
        {QStringLiteral("B2"), QString()},
        {QStringLiteral("Complete"), 1},
        {QStringLiteral("Rcpt"), receipt},
        {QStringLiteral("RcptW"), QStringLiteral("27")},
        {QStringLiteral("Result"), QJsonObject{{QStringLiteral("AP"), QStringLiteral("1")},
                                               {QStringLiteral("RT"), QStringLiteral("APPROVED")}}},
        {QStringLiteral("TxnStatusId"), 7},
        {QStringLiteral("TxnType"), QStringLiteral("Purchase")}};
}

} // namespace

// The restaurant is kept by reference and consulted for each order, so it must outlive the book.
DemoOrderBook::DemoOrderBook(const DemoRestaurant &restaurant, Clock clock)
    : m_restaurant(restaurant)
    , m_clock(std::move(clock)) {}

// Builds one order line from a requested item. Names, option prices and images come from the menu,
// while unit price, quantities and note come from the request. An unknown product, option group or
// option value throws std::invalid_argument, which createOrder and addItems catch to refuse the
// whole request.
QJsonObject DemoOrderBook::orderLine(const QJsonObject &item) const {
    const QString productId = text(item, "productId");
    const QJsonObject product = m_restaurant.product(productId);
    if (product.isEmpty())
        throw std::invalid_argument(("unknown product " + productId).toStdString());
    QJsonArray options;
    const QJsonArray groups = product.value(QLatin1String("options")).toArray();
    for (const QJsonValue &chosenValue : item.value(QLatin1String("options")).toArray()) {
        const QJsonObject chosen = chosenValue.toObject();
        // A group is matched by its code and a value by its "value" field, so the names in a
        // request play no part. The group's min and max are copied to the line but not enforced
        // here.
        const QJsonObject group = findBy(groups, "code", text(chosen, "code"));
        if (group.isEmpty())
            throw std::invalid_argument(("unknown option group " + text(chosen, "code")).toStdString());
        QJsonArray selections;
        for (const QJsonValue &v : chosen.value(QLatin1String("optionValues")).toArray()) {
            const QJsonObject pick = v.toObject();
            const QJsonObject value =
                findBy(group.value(QLatin1String("optionValues")).toArray(), "value", text(pick, "value"));
            if (value.isEmpty())
                throw std::invalid_argument(("unknown option value " + text(pick, "value")).toStdString());
            // The option's price is recorded for display beside the line. recompute does not add
            // it, so it counts towards the total only if the item's own price already includes it.
            selections.append(
                QJsonObject{{QStringLiteral("name"), value.value(QLatin1String("name"))},
                            {QStringLiteral("abbreviation"), value.value(QLatin1String("abbreviation"))},
                            {QStringLiteral("value"), value.value(QLatin1String("value"))},
                            {QStringLiteral("price"), number(value, "price")},
                            {QStringLiteral("translations"), QJsonArray()},
                            {QStringLiteral("quantity"), number(pick, "quantity")}});
        }
        options.append(
            QJsonObject{{QStringLiteral("name"), group.value(QLatin1String("name"))},
                        {QStringLiteral("abbreviation"), group.value(QLatin1String("abbreviation"))},
                        {QStringLiteral("code"), group.value(QLatin1String("code"))},
                        {QStringLiteral("min"), group.value(QLatin1String("min"))},
                        {QStringLiteral("max"), group.value(QLatin1String("max"))},
                        {QStringLiteral("translations"), QJsonArray()},
                        {QStringLiteral("selections"), selections}});
    }
    QJsonObject lineProduct{{QStringLiteral("uuid"), productId},
                            {QStringLiteral("name"), product.value(QLatin1String("name"))},
                            {QStringLiteral("imgUrl"), product.value(QLatin1String("imgUrl"))},
                            {QStringLiteral("price"), number(product, "price")},
                            {QStringLiteral("type"), product.value(QLatin1String("type"))},
                            {QStringLiteral("translations"), product.value(QLatin1String("translations"))},
                            {QStringLiteral("categoryId"), product.value(QLatin1String("categoryId"))}};
    // The print zone is optional on a product. When it is an object it is placed both in the
    // product and on the line itself; otherwise the key is left out of both.
    if (product.value(QLatin1String("printZone")).isObject())
        lineProduct.insert(QStringLiteral("printZone"), product.value(QLatin1String("printZone")));
    // A missing, zero or negative quantity becomes 1. unitPrice is the price sent with the item,
    // whereas the nested product keeps the menu price.
    QJsonObject line{{QStringLiteral("itemId"), newId()},
                     {QStringLiteral("quantity"), std::max<qint64>(1, number(item, "quantity"))},
                     {QStringLiteral("unitPrice"), number(item, "price")},
                     {QStringLiteral("product"), lineProduct},
                     {QStringLiteral("options"), options},
                     {QStringLiteral("note"), item.value(QLatin1String("note"))}};
    if (product.value(QLatin1String("printZone")).isObject())
        line.insert(QStringLiteral("printZone"), product.value(QLatin1String("printZone")));
    return line;
}

// Must run after any change to the items, surcharge or discount, since the totals are stored in
// the order and not worked out on reading. Two items at 1250 and one at 600 give a subtotal of
// 3100; with surcharge 50 and discount 100 the amount is 3050.
void DemoOrderBook::recompute(QJsonObject &order) const {
    qint64 subtotal = 0;
    for (const QJsonValue &v : order.value(QLatin1String("items")).toArray())
        subtotal += number(v.toObject(), "unitPrice") * number(v.toObject(), "quantity");
    // A discount larger than the rest brings the amount to 0, not below.
    const qint64 amount =
        std::max<qint64>(0, subtotal + number(order, "surcharge") - number(order, "customDiscount"));
    order.insert(QStringLiteral("subtotal"), subtotal);
    order.insert(QStringLiteral("amount"), amount);
    // The amount already includes 10% GST, so the tax is one eleventh of it, rounded down: 3050
    // gives 277.
    order.insert(QStringLiteral("gstAmount"), amount / 11);
}

// Returns the stored order, or a message saying why it was refused. All checks come before the
// order number is taken and anything is stored, so a refused request leaves no trace and no gap in
// the numbering.
std::variant<QJsonObject, QString> DemoOrderBook::createOrder(const QJsonObject &request) {
    if (text(request, "storeId") != m_restaurant.storeId())
        return QStringLiteral("This kiosk is not signed in to this store");
    const QString type = text(request, "type");
    if (type != QLatin1String("DINEIN") && type != QLatin1String("TAKEAWAY"))
        return QStringLiteral("Unknown order type");
    QJsonArray items;
    try {
        for (const QJsonValue &v : request.value(QLatin1String("items")).toArray())
            items.append(orderLine(v.toObject()));
    } catch (const std::invalid_argument &e) {
        return QString::fromUtf8(e.what());
    }
    // Also catches a request whose "items" is missing or not an array, as that reads as an empty
    // array.
    if (items.isEmpty())
        return QStringLiteral("An order needs at least one item");
    const QString uuid = newId();
    QJsonObject order{{QStringLiteral("uuid"), uuid},
                      {QStringLiteral("store"), QJsonObject{{QStringLiteral("id"), m_restaurant.storeId()}}},
                      {QStringLiteral("type"), type},
                      {QStringLiteral("createdAt"), double(nowMs())},
                      {QStringLiteral("orderNumber"), m_nextNumber++},
                      {QStringLiteral("paymentStatus"), QStringLiteral("UNPAID")},
                      {QStringLiteral("status"), QStringLiteral("PENDING")},
                      {QStringLiteral("items"), items},
                      {QStringLiteral("surcharge"), number(request, "surcharge")},
                      {QStringLiteral("customDiscount"), number(request, "customDiscount")},
                      {QStringLiteral("firstname"), request.value(QLatin1String("firstname"))},
                      {QStringLiteral("lastname"), request.value(QLatin1String("lastname"))},
                      {QStringLiteral("clientNote"), request.value(QLatin1String("note"))},
                      {QStringLiteral("transactions"), QJsonArray()},
                      {QStringLiteral("itemsModificationEvents"), QJsonArray()}};
    // The table must be one of the restaurant's. An unknown or missing table does not refuse a
    // dine-in order; it is stored without tableId and tableCode.
    const QJsonObject dineIn = request.value(QLatin1String("dineInDetail")).toObject();
    const QJsonObject table = findBy(m_restaurant.tables(), "id", text(dineIn, "tableId"));
    if (type == QLatin1String("DINEIN") && !table.isEmpty()) {
        order.insert(QStringLiteral("tableId"), table.value(QLatin1String("id")));
        order.insert(QStringLiteral("tableCode"), table.value(QLatin1String("code")));
    }
    if (request.value(QLatin1String("takeawayDetail")).isObject())
        order.insert(QStringLiteral("takeAwayDetail"), request.value(QLatin1String("takeawayDetail")));
    recompute(order);
    // The id goes to the front, so orders() lists the newest first. orders() looks up each listed
    // id in m_orders, so the two must be kept in step.
    m_orderIds.prepend(uuid);
    m_orders.insert(uuid, order);
    return order;
}

// Adds all the new items or none: they are collected in a copy of the array, and an unknown one
// returns before the order is touched. The caller gets the same empty result for an unknown order
// and for an unknown item.
std::optional<QJsonObject> DemoOrderBook::addItems(const QString &uuid, const QJsonObject &request) {
    const auto it = m_orders.find(uuid);
    if (it == m_orders.end())
        return std::nullopt;
    QJsonArray items = it->value(QLatin1String("items")).toArray();
    try {
        for (const QJsonValue &v : request.value(QLatin1String("newOrderItems")).toArray())
            items.append(orderLine(v.toObject()));
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
    // The JSON arrays are copies, so the extended ones have to be written back into the order.
    it->insert(QStringLiteral("items"), items);
    QJsonArray events = it->value(QLatin1String("itemsModificationEvents")).toArray();
    if (request.value(QLatin1String("itemsModificationEvent")).isObject())
        events.append(request.value(QLatin1String("itemsModificationEvent")));
    it->insert(QStringLiteral("itemsModificationEvents"), events);
    recompute(*it);
    return *it;
}

// The current status is not checked, so a later action replaces an earlier one. An unknown order
// or action returns false and changes nothing.
bool DemoOrderBook::setStatus(const QString &uuid, const QString &action) {
    const auto it = m_orders.find(uuid);
    if (it == m_orders.end())
        return false;
    if (action == QLatin1String("ACCEPT"))
        it->insert(QStringLiteral("status"), QStringLiteral("PROCESSING"));
    else if (action == QLatin1String("DECLINE"))
        it->insert(QStringLiteral("status"), QStringLiteral("DECLINED"));
    else
        return false;
    return true;
}

std::optional<QJsonObject> DemoOrderBook::order(const QString &uuid) const {
    const auto it = m_orders.constFind(uuid);
    if (it == m_orders.constEnd())
        return std::nullopt;
    return *it;
}

// An empty filter lets everything through, and the filters given must all match. Status may name
// several values separated by spaces, so "PENDING PROCESSING" keeps orders in either state; the
// other two are compared whole.
QJsonArray DemoOrderBook::orders(const QString &status, const QString &paymentStatus,
                                 const QString &type) const {
    const QStringList statuses = status.split(u' ', Qt::SkipEmptyParts);
    QJsonArray out;
    for (const QString &id : m_orderIds) {
        const QJsonObject &o = m_orders[id];
        if (!statuses.isEmpty() && !statuses.contains(text(o, "status")))
            continue;
        if (!paymentStatus.isEmpty() && text(o, "paymentStatus") != paymentStatus)
            continue;
        if (!type.isEmpty() && text(o, "type") != type)
            continue;
        out.append(o);
    }
    return out;
}

// Opens a payment and returns it with what the kiosk needs to show for the chosen method. The
// order is not changed here; the transaction is added to it by approve. The amount is the
// requested one, not the order's, and approve later records it as amountPaid.
std::variant<QJsonObject, QString> DemoOrderBook::createTransaction(const QJsonObject &request,
                                                                    const QString &baseUrl) {
    const QString orderId = text(request, "orderId");
    if (!m_orders.contains(orderId))
        return QStringLiteral("Unknown order");
    const QString method = text(request, "paymentMethod");
    const qint64 amount = number(request, "amount");
    const QString id = newId();
    QJsonObject t{{QStringLiteral("uuid"), id},       {QStringLiteral("amount"), amount},
                  {QStringLiteral("surcharge"), 0},   {QStringLiteral("status"), QStringLiteral("INITIATED")},
                  {QStringLiteral("method"), method}, {QStringLiteral("created"), double(nowMs())},
                  {QStringLiteral("order"), orderId}, {QStringLiteral("type"), QStringLiteral("PAYMENT")},
                  {QStringLiteral("tradeFee"), 0}};
    Txn txn;
    txn.json = t;
    m_transactions.insert(id, txn);

    // The method's extra fields go only into this copy, so later polls, which answer from the
    // stored JSON, do not repeat them.
    QJsonObject reply = t;
    reply.insert(QStringLiteral("transactionId"), id);
    const QString payUrl = baseUrl + QStringLiteral("/demo/pay/") + id;
    if (method == QLatin1String("WINDCAVE")) {
        reply.insert(QStringLiteral("windcaveMeta"),
                     QJsonObject{{QStringLiteral("DL1"), QStringLiteral("PRESENT CARD")},
                                 {QStringLiteral("DL2"), QStringLiteral("AUD ") + dollars(amount)},
                                 {QStringLiteral("B1"), QString()},
                                 {QStringLiteral("B2"), QStringLiteral("CANCEL")},
                                 {QStringLiteral("TxnType"), QStringLiteral("Purchase")}});
    } else if (m_directWallets && (method == QLatin1String("HUEPAY") || method == QLatin1String("PYNG"))) {
        // The kiosk asks the wallet for the code itself.
    } else if (method == QLatin1String("HUEPAY")) {
        reply.insert(QStringLiteral("nextAction"), QJsonObject{{QStringLiteral("url"), payUrl}});
        reply.insert(QStringLiteral("payUrl"), payUrl);
    } else if (method == QLatin1String("PYNG")) {
        // The code here is the base64 form of the pay address text, not an image.
        reply.insert(QStringLiteral("qrCodeBase64"), QString::fromLatin1(payUrl.toUtf8().toBase64()));
        reply.insert(QStringLiteral("paymentIntentId"), id);
    } else {
        // Every other wallet takes its code from one of these.
        reply.insert(QStringLiteral("payUrl"), payUrl);
        reply.insert(QStringLiteral("payload"), payUrl);
        reply.insert(QStringLiteral("qrCode"), payUrl);
    }
    return reply;
}

// Marks the transaction as succeeded and its order as paid, without comparing the amount with the
// order's total. Each call appends the transaction to the order, so pollTransaction calls this
// only while the status is still INITIATED.
bool DemoOrderBook::approve(const QString &transactionId, const QString &receipt) {
    const auto it = m_transactions.find(transactionId);
    if (it == m_transactions.end())
        return false;
    it->json.insert(QStringLiteral("status"), QStringLiteral("SUCCEEDED"));
    // Status and receipt must be set before the append below, because the order receives a copy of
    // the JSON as it stands then.
    if (!receipt.isEmpty())
        it->json.insert(QStringLiteral("eftposReceipt"), receipt);
    const auto order = m_orders.find(text(it->json, "order"));
    if (order != m_orders.end()) {
        order->insert(QStringLiteral("paymentStatus"), QStringLiteral("PAID"));
        order->insert(QStringLiteral("amountPaid"), number(it->json, "amount"));
        QJsonArray transactions = order->value(QLatin1String("transactions")).toArray();
        transactions.append(it->json);
        order->insert(QStringLiteral("transactions"), transactions);
    }
    return true;
}

// Each call counts as one step of the terminal. If kWindcavePollsToApprove were 3, the first poll
// would show PRESENT CARD, the second PROCESSING, and the third would settle the payment.
std::optional<QJsonObject> DemoOrderBook::pollTransaction(const QString &transactionId) {
    const auto it = m_transactions.find(transactionId);
    if (it == m_transactions.end())
        return std::nullopt;
    Txn &txn = *it;
    ++txn.polls;
    const qint64 amount = number(txn.json, "amount");
    QJsonObject meta;
    const QString status = text(txn.json, "status");
    // Tested first, so a cancel pressed before the deciding poll wins over approval and decline
    // alike.
    if (txn.cancelled) {
        txn.json.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
        meta = QJsonObject{
            {QStringLiteral("DL1"), QStringLiteral("CANCELLED")},
            {QStringLiteral("Complete"), 1},
            {QStringLiteral("Result"), QJsonObject{{QStringLiteral("RT"), QStringLiteral("CANCELLED")}}}};
    } else if (status == QLatin1String("INITIATED") && txn.polls < kWindcavePollsToApprove) {
        meta = QJsonObject{{QStringLiteral("DL1"),
                            txn.polls == 1 ? QStringLiteral("PRESENT CARD") : QStringLiteral("PROCESSING")},
                           {QStringLiteral("DL2"), QStringLiteral("AUD ") + dollars(amount)},
                           {QStringLiteral("B1"), QString()},
                           {QStringLiteral("B2"), QStringLiteral("CANCEL")},
                           {QStringLiteral("TxnType"), QStringLiteral("Purchase")}};
    } else if (m_windcaveDeclines && text(txn.json, "method") == QLatin1String("WINDCAVE")) {
        txn.json.insert(QStringLiteral("status"), QStringLiteral("FAILED"));
        meta = QJsonObject{
            {QStringLiteral("DL1"), QStringLiteral("DECLINED")},
            {QStringLiteral("Complete"), 1},
            {QStringLiteral("Rcpt"), QStringLiteral("PURCHASE\nCARD ****4242\nDECLINED 51\n")},
            {QStringLiteral("Result"), QJsonObject{{QStringLiteral("RT"), QStringLiteral("DECLINED")}}},
            {QStringLiteral("TxnStatusId"), 7}};
    } else {
        // A transaction approved outside polling skips this and just gets the receipt again, so it
        // is not added to the order twice. approve changes the same entry that txn refers to.
        if (status == QLatin1String("INITIATED"))
            (void)approve(transactionId);
        meta = stationReceipt(m_restaurant.storeName(), amount);
    }
    // Copied after the branches so that the reply carries the status this poll has just set.
    QJsonObject reply = txn.json;
    reply.insert(QStringLiteral("metaData"), QJsonObject{{QStringLiteral("windcaveMeta"), meta}});
    return reply;
}

// Only sets a flag, which the next poll turns into the CANCELLED status. A known transaction
// returns true even when the press has no effect, as with another button or a payment already
// settled.
bool DemoOrderBook::pressButton(const QString &transactionId, const QString &button) {
    const auto it = m_transactions.find(transactionId);
    if (it == m_transactions.end())
        return false;
    if (button == QLatin1String("CANCEL") && text(it->json, "status") == QLatin1String("INITIATED"))
        it->cancelled = true;
    return true;
}
