/*
 * Represents one change event in memory, with text, JSON and hash forms built from the field list
 * in visit. ModificationEvents::map creates it from a row whose columns use snake_case, while the
 * names reported here are camelCase.
 */
#pragma once

#include "db/FieldText.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of "modification_events": a change to an existing order's lines.
struct ModificationEventDB {
    QString uuid;
    std::optional<QString> device;
    QString orderId;
    QDateTime createdAt;
    std::optional<QString> operator_; // column "operator"
    std::optional<QString> modifiedItems;
    bool needSync = false;

    template<typename V>
    void visit(V &&v) const {
        v("uuid", uuid);
        v("device", device);
        v("orderId", orderId);
        v("createdAt", createdAt);
        // The member needs its underscore because operator is a C++ keyword; the reported name
        // does without it.
        v("operator", operator_);
        v("modifiedItems", modifiedItems);
        v("needSync", needSync);
    }

    bool operator==(const ModificationEventDB &) const = default;
    [[nodiscard]] QString toString() const { return recordText(*this, "ModificationEventDB"); }
    [[nodiscard]] QJsonObject toJson() const { return recordJson(*this); }
};

inline size_t qHash(const ModificationEventDB &r, size_t seed = 0) {
    return recordHash(r, seed);
}
