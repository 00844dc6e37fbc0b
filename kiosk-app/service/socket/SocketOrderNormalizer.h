#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Brings the station's looser order JSON (keys missing, renamed, numbers as text) into the
// backend order form that Order::fromApiJson reads. Only maps and lists are rewritten.
class SocketOrderNormalizer {
public:
    // Whole number of a JSON value: integers as they are, other finite numbers truncated toward
    // zero, trimmed integer text read; anything else, and numbers out of range, give `fallback`.
    static qint64 toInt(const QJsonValue &value, qint64 fallback);

    // Finds the order object of a reply payload and fills its identity from the reply and from
    // the request that was sent, then normalises it. None when the reply holds no order object.
    static std::optional<QJsonObject> orderFromReply(const QJsonObject &reply, const QJsonObject &request,
                                                     const QString &storedStoreId);

    static QJsonObject normalizeSocketOrderJson(QJsonObject order, const QJsonObject &request);
    static QJsonObject normalizeOrderItem(QJsonObject item);
    static QJsonObject normalizeOrderOption(const QJsonObject &option);
};
