/*
 * Turns raw advertisement records into the list that may be shown. eligibleFrom walks the array,
 * fromJson builds each entry from the outer record and its nested "advertisement" object, and
 * isEligible decides whether it is kept. Several fields are read and their results dropped,
 * because the read itself is the check: a JsonReadError from it costs that one record only.
 */
#include "models/Advertisement.h"

#include "models/ModelsLogging.h"

void Agency::fromJson(const JsonReader &r) {
    (void)r.string(QStringLiteral("id"));
    (void)r.optString(QStringLiteral("name"));
    (void)r.optString(QStringLiteral("phone"));
}

Advertisement Advertisement::fromJson(const JsonReader &r) {
    const JsonReader ad = r.child(QStringLiteral("advertisement"));
    (void)ad.string(QStringLiteral("id"));
    (void)ad.string(QStringLiteral("name"));
    (void)ad.optString(QStringLiteral("description"));
    (void)ad.optInteger(QStringLiteral("startDateTime"));
    (void)ad.optInteger(QStringLiteral("endDateTime"));
    Agency::fromJson(ad.child(QStringLiteral("agency")));
    (void)r.optInteger(QStringLiteral("frequency"));
    (void)r.optInteger(QStringLiteral("weight"));

    Advertisement a;
    a.source = ad.string(QStringLiteral("source"));
    // Unknown names are no failure: such a record is simply never shown.
    a.type = EnumText<AdType>::fromName(ad.string(QStringLiteral("type")), Qt::CaseInsensitive)
                 .value_or(AdType::TEXT);
    // The status belongs to the outer record, not to the nested object. An unknown name becomes
    // DRAFT, which isEligible rejects just as it rejects the TEXT given to an unknown type.
    a.status = EnumText<AdStatus>::fromName(r.string(QStringLiteral("status")), Qt::CaseInsensitive)
                   .value_or(AdStatus::DRAFT);
    return a;
}

bool Advertisement::isEligible() const {
    return status == AdStatus::RELEASED && type == AdType::IMAGE && !source.isEmpty();
}

QList<Advertisement> Advertisement::eligibleFrom(const QJsonArray &records) {
    QList<Advertisement> out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Gives the reader a path with the element's index, such as records[2] for the third one.
        const QString path = QStringLiteral("records[%1]").arg(i);
        try {
            const Advertisement a = fromJson(JsonReader(records.at(i), path));
            if (a.isEligible())
                out << a;
        } catch (const JsonReadError &e) {
            qCWarning(lcModels) << "advertisement skipped:" << e.what();
        }
    }
    return out;
}
