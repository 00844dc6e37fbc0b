/*
 * Plain value types for a delivery, with the address nested in the detail and JSON conversion both
 * ways. The defaulted comparison makes two details equal only if each field matches, the nested
 * address included.
 */
#pragma once

#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QString>

// The street address of a delivery.
struct DeliveryAddress {
    QString address1;
    QString city;
    QString postCode;
    QString state;

    static DeliveryAddress fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const DeliveryAddress &) const = default;
};

// Who receives a delivery, where and when.
struct DeliveryDetail {
    QString name;
    QString phone;
    qint64 expectArriveTime = 0;
    DeliveryAddress address;

    static DeliveryDetail fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const DeliveryDetail &) const = default;
};
