#pragma once

#include "models/StoreEnums.h"
#include "utils/json/JsonReader.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// The agency of an advertisement; read for its types only.
struct Agency {
    static void fromJson(const JsonReader &r);
};

// An idle-screen advertisement.
struct Advertisement {
    QString source; // image address
    AdType type = AdType::TEXT;
    AdStatus status = AdStatus::DRAFT;

    // One record of the content service: {"advertisement": {...}, "status", "frequency", "weight"}.
    static Advertisement fromJson(const JsonReader &r);

    // Released images with a source.
    [[nodiscard]] bool isEligible() const;

    // The eligible advertisements of `records`, in order. A record that does not read is logged
    // and skipped, so one bad advertisement cannot fail a store load.
    static QList<Advertisement> eligibleFrom(const QJsonArray &records);
};
