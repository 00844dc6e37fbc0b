#pragma once

#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

// One ANZ surcharge row: "PERCENTAGE" values are hundredths of a percent, "UNIT" values cents.
struct AnzPosSurcharge {
    QString anzType;
    QString type;
    qint64 value = 0;

    static AnzPosSurcharge fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const AnzPosSurcharge &) const = default;
};

// The store's ANZ terminal configuration.
struct AnzPosStoreConfig {
    QList<AnzPosSurcharge> surcharges;

    static AnzPosStoreConfig fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const AnzPosStoreConfig &) const = default;
};
