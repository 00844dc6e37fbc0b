#pragma once

#include "utils/json/OrderedJson.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One cloud notification as the document store holds it.
struct FirestoreMessageModel {
    QString id;       // the document id
    QString type;     // "" when missing
    QString message;  // for order events the order's uuid; "" when missing
    QString deviceId; // "" when missing
    std::optional<QString> deviceType;
    std::optional<QString> body; // for "LinklyPayment" a JSON text
    std::optional<QString> table;

    // Each field by its text form; a map or list field becomes its compact JSON text.
    static FirestoreMessageModel fromMap(const QJsonObject &fields, const QString &id);
    // The history copy, written at `processTimeMs` (epoch milliseconds).
    [[nodiscard]] OrderedJson toMap(qint64 processTimeMs) const;
};
