#pragma once

#include "models/StoreEnums.h"
#include "utils/json/JsonReader.h"

#include <QList>
#include <QString>
#include <QStringList>

// One Windcave surcharge row of the store profile.
struct WindcaveSurcharge {
    WindcaveType windcaveType = WindcaveType::EFTPOS;
    qint64 value = 0;

    // "type" must name a CardSurchargeType but is not kept.
    static WindcaveSurcharge fromJson(const JsonReader &r);
    bool operator==(const WindcaveSurcharge &) const = default;
};

// The store's Windcave configuration: its EFTPOS surcharge rows and its station ids.
struct WindcaveConfig {
    QList<WindcaveSurcharge> surcharges; // EFTPOS rows only
    QStringList stationIds;

    static WindcaveConfig fromJson(const JsonReader &r);
};
