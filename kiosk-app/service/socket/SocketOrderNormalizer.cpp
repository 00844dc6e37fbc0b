/*
 * Turns a station reply into an order object of a settled shape. orderFromReply() finds the order
 * in the reply and completes its store, uuid and table; normalizeSocketOrderJson() then settles
 * date, type, statuses and items, going down to each item's product and options. Defaults treat
 * absent and null alike, and where several keys may hold a value, the first one present wins.
 * Orders and items keep their other fields, while options are rebuilt from a fixed set of keys.
 */
#include "service/socket/SocketOrderNormalizer.h"

#include "service/socket/SocketJsonText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <initializer_list>

namespace {
// An absent key reads as undefined. Empty text, 0 and false are not missing, so they block a
// default.
bool missing(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// The first of the candidates that is not missing; undefined when all are.
QJsonValue firstPresent(std::initializer_list<QJsonValue> candidates) {
    for (const QJsonValue &value : candidates) {
        if (!missing(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue orElse(const QJsonValue &value, const QJsonValue &fallback) {
    return missing(value) ? fallback : value;
}

QJsonObject objectOrEmpty(const QJsonValue &value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

// A missing new value is skipped, because inserting undefined would remove the key.
void setIfMissing(QJsonObject &object, const QString &key, const QJsonValue &value) {
    if (missing(object.value(key)) && !missing(value))
        object.insert(key, value);
}

// The whole text must be a decimal integer within 64 bits: "1250" passes, while "12.50", empty
// text and an overflow give none.
std::optional<qint64> integerText(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Milliseconds since the epoch of an ISO 8601 text; local time when it names no zone.
std::optional<qint64> isoMillis(QString text) {
    // A space between date and time becomes the T of ISO 8601. The pattern is anchored at the
    // start and wants a digit after the space, so other spaces stay.
    static const QRegularExpression spaceSeparated(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d)"));
    text.replace(spaceSeparated, QStringLiteral("\\1T\\2"));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

QJsonArray listOf(const QJsonValue &value) {
    return value.isArray() ? value.toArray() : QJsonArray();
}
} // namespace

// Numbers lose their fraction toward zero, so 2.9 gives 2, but text must be a whole number: " 3 "
// gives 3 and "2.9" the fallback. Booleans, null and absent values give the fallback too.
qint64 SocketOrderNormalizer::toInt(const QJsonValue &value, qint64 fallback) {
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        // Beyond 2^63 the cast is undefined; such a number is no count or price.
        if (!std::isfinite(d) || std::fabs(d) >= 9.223372036854775e18)
            return fallback;
        return static_cast<qint64>(d);
    }
    if (value.isString())
        return integerText(value.toString().trimmed()).value_or(fallback);
    return fallback;
}

std::optional<QJsonObject> SocketOrderNormalizer::orderFromReply(const QJsonObject &reply,
                                                                 const QJsonObject &request,
                                                                 const QString &storedStoreId) {
    QJsonValue found =
        firstPresent({reply.value(QLatin1String("order")), reply.value(QLatin1String("data"))});
    // With neither wrapper key, the reply itself is the order if it has "uuid" or "items". A
    // wrapper holding something other than an object gives none; the reply is not tried then.
    if (missing(found) && (reply.contains(QLatin1String("uuid")) || reply.contains(QLatin1String("items"))))
        found = reply;
    if (!found.isObject())
        return std::nullopt;
    QJsonObject order = found.toObject();

    if (missing(order.value(QLatin1String("store"))))
        order.insert(QStringLiteral("store"), QJsonObject{{QStringLiteral("id"), storedStoreId}});
    // The order's own values win, then the reply's, then the request's, so an answer without uuid
    // or table is still tied to what was asked for.
    setIfMissing(order, QStringLiteral("uuid"),
                 firstPresent({reply.value(QLatin1String("orderUuid")), reply.value(QLatin1String("orderId")),
                               request.value(QLatin1String("orderUuid"))}));
    setIfMissing(
        order, QStringLiteral("tableCode"),
        firstPresent({reply.value(QLatin1String("tableCode")), reply.value(QLatin1String("table_code")),
                      request.value(QLatin1String("tableCode"))}));
    setIfMissing(
        order, QStringLiteral("tableId"),
        firstPresent({reply.value(QLatin1String("tableId")), reply.value(QLatin1String("storeTableId")),
                      request.value(QLatin1String("storeTableId"))}));
    return normalizeSocketOrderJson(order, request);
}

QJsonObject SocketOrderNormalizer::normalizeSocketOrderJson(QJsonObject order, const QJsonObject &request) {
    const QJsonValue createdAt = order.value(QLatin1String("createdAt"));
    if (createdAt.isString()) {
        const QString text = createdAt.toString().trimmed();
        // Digits alone are taken as the finished number, and only other text is parsed as a date.
        // Text that is neither stays as it came.
        if (const auto millis = integerText(text))
            order.insert(QStringLiteral("createdAt"), *millis);
        else if (const auto iso = isoMillis(text))
            order.insert(QStringLiteral("createdAt"), *iso);
    }

    const QJsonValue type = order.value(QLatin1String("type"));
    if (missing(type)) {
        order.insert(QStringLiteral("type"), QStringLiteral("DINEIN"));
    } else if (!type.isObject() && !type.isArray()) {
        // "pickup" gives "TAKEAWAY" and "dinein" gives "DINEIN". Objects and arrays are kept out
        // of this branch, since their text is empty and would wipe the value.
        const QString upper = SocketJsonText::of(type).toUpper();
        order.insert(QStringLiteral("type"),
                     upper == QLatin1String("PICKUP") ? QStringLiteral("TAKEAWAY") : upper);
    }

    setIfMissing(order, QStringLiteral("status"), QStringLiteral("PROCESSING"));
    setIfMissing(order, QStringLiteral("paymentStatus"), QStringLiteral("UNPAID"));
    setIfMissing(order, QStringLiteral("transactions"), QJsonArray());
    // After orderFromReply() these two have been tried already; they matter when this method is
    // called on its own.
    setIfMissing(order, QStringLiteral("tableCode"), request.value(QLatin1String("tableCode")));
    setIfMissing(order, QStringLiteral("tableId"), request.value(QLatin1String("storeTableId")));

    // Elements that are no objects are dropped, and the list is written back even when the order
    // had none, so the result holds an array.
    QJsonArray items;
    for (const QJsonValue &element : listOf(order.value(QLatin1String("items")))) {
        if (element.isObject())
            items.append(normalizeOrderItem(element.toObject()));
    }
    order.insert(QStringLiteral("items"), items);
    return order;
}

QJsonObject SocketOrderNormalizer::normalizeOrderItem(QJsonObject item) {
    setIfMissing(item, QStringLiteral("itemId"), item.value(QLatin1String("uuid")));
    setIfMissing(item, QStringLiteral("status"), QStringLiteral("PROCESSING"));
    // These two are overwritten, not just filled, so "2" becomes 2. An unreadable quantity counts
    // as 1, an unreadable price as 0.
    item.insert(QStringLiteral("quantity"), toInt(item.value(QLatin1String("quantity")), 1));
    item.insert(QStringLiteral("unitPrice"), toInt(item.value(QLatin1String("unitPrice")), 0));

    const QJsonValue productValue = item.value(QLatin1String("product"));
    if (productValue.isObject()) {
        QJsonObject product = productValue.toObject();
        setIfMissing(product, QStringLiteral("uuid"), product.value(QLatin1String("id")));
        setIfMissing(product, QStringLiteral("type"), QStringLiteral("BASIC"));
        for (const char *key : {"menuIds", "options", "translations", "availableTimes"})
            setIfMissing(product, QLatin1String(key), QJsonArray());
        item.insert(QStringLiteral("product"), product);
    }

    QJsonArray options;
    for (const QJsonValue &element : listOf(item.value(QLatin1String("options")))) {
        if (element.isObject())
            options.append(normalizeOrderOption(element.toObject()));
    }
    item.insert(QStringLiteral("options"), options);
    return item;
}

// Looks up each field on the given object first and then in its nested "option". Keys not named
// below are dropped.
QJsonObject SocketOrderNormalizer::normalizeOrderOption(const QJsonObject &o) {
    const QJsonObject inner = objectOrEmpty(o.value(QLatin1String("option")));
    const auto at = [](const QJsonObject &object, const char *key) {
        return object.value(QLatin1String(key));
    };

    QJsonArray selections;
    // The first key present is taken whole, even with an empty list; the lists are not merged.
    const QJsonValue source =
        firstPresent({at(o, "selections"), at(o, "optionValues"), at(o, "optionValuesState")});
    for (const QJsonValue &element : listOf(source)) {
        if (!element.isObject())
            continue;
        const QJsonObject v = element.toObject();
        const QJsonObject a =
            at(v, "optionValue").isObject() ? at(v, "optionValue").toObject() : objectOrEmpty(at(v, "value"));
        // "value" plays two parts: a string is the value itself, an object holds the details.
        // {"value": {"name": "Large", "price": 150}} gives "Large" as name and value, price 150
        // and quantity 1.
        const QJsonValue value =
            at(v, "value").isString()
                ? at(v, "value")
                : orElse(firstPresent({at(a, "value"), at(a, "name")}), QJsonValue(QString()));
        selections.append(QJsonObject{
            {QStringLiteral("name"),
             orElse(firstPresent({at(v, "name"), at(a, "name"), at(a, "abbreviation"), at(a, "value")}),
                    QJsonValue(QString()))},
            {QStringLiteral("abbreviation"),
             orElse(firstPresent({at(v, "abbreviation"), at(a, "abbreviation")}), QJsonValue(QString()))},
            {QStringLiteral("value"), value},
            {QStringLiteral("price"),
             toInt(firstPresent({at(v, "price"), at(v, "cost"), at(a, "price"), at(a, "cost")}), 0)},
            {QStringLiteral("quantity"), toInt(at(v, "quantity"), 1)},
            {QStringLiteral("translations"),
             orElse(firstPresent({at(v, "translations"), at(a, "translations")}), QJsonArray())},
        });
    }

    // The nested name and abbreviation stand in for each other: {"option": {"name": "Size"}} gives
    // "Size" for both. An unreadable min or max gives 0, with no try at the nested one.
    return QJsonObject{
        {QStringLiteral("name"),
         orElse(firstPresent({at(o, "name"), at(inner, "name"), at(inner, "abbreviation")}),
                QJsonValue(QString()))},
        {QStringLiteral("abbreviation"),
         orElse(firstPresent({at(o, "abbreviation"), at(inner, "abbreviation"), at(inner, "name")}),
                QJsonValue(QString()))},
        {QStringLiteral("code"),
         orElse(firstPresent({at(o, "code"), at(inner, "code")}), QJsonValue(QString()))},
        {QStringLiteral("min"), toInt(firstPresent({at(o, "min"), at(inner, "min")}), 0)},
        {QStringLiteral("max"), toInt(firstPresent({at(o, "max"), at(inner, "max")}), 0)},
        {QStringLiteral("translations"),
         orElse(firstPresent({at(o, "translations"), at(inner, "translations")}), QJsonArray())},
        {QStringLiteral("selections"), selections},
    };
}
