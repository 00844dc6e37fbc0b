/*
 * Converts the Windcave station state and its nested result to and from JSON, and works out the
 * receipt line width. The result is driven by one table of keys and member pointers, which both
 * directions walk. WindcaveMeta lists its fields by hand because their types differ, so a new
 * field there needs a line in both fromJson and toJson.
 */
#include "models/WindcaveMeta.h"

#include "models/JsonForms.h"

namespace {
using ResultField = std::optional<QString> WindcaveResult::*;
// Pairs a JSON key with the WindcaveResult member that holds its value. All those members share
// one type, which is what lets a single pointer type reach each of them.
struct ResultKey {
    const char *key;
    ResultField field;
};
// Reading and writing both depend on this table: a member without a row is neither read nor
// written. The row order is also the order in which toJson inserts the keys.
const ResultKey kResultKeys[] = {
    {"AC", &WindcaveResult::AC},     {"AP", &WindcaveResult::AP},       {"AmtA", &WindcaveResult::AmtA},
    {"CH", &WindcaveResult::CH},     {"CN", &WindcaveResult::CN},       {"CT", &WindcaveResult::CT},
    {"DBID", &WindcaveResult::DBID}, {"DS", &WindcaveResult::DS},       {"DS_TZ", &WindcaveResult::DS_TZ},
    {"DT", &WindcaveResult::DT},     {"DT_TZ", &WindcaveResult::DT_TZ}, {"PIX", &WindcaveResult::PIX},
    {"RC", &WindcaveResult::RC},     {"RID", &WindcaveResult::RID},     {"RRN", &WindcaveResult::RRN},
    {"RT", &WindcaveResult::RT},     {"RTT", &WindcaveResult::RTT},     {"ST", &WindcaveResult::ST},
    {"TR", &WindcaveResult::TR},
};
} // namespace

WindcaveResult WindcaveResult::fromJson(const JsonReader &r) {
    WindcaveResult result;
    // The member access binds first, so the expression means result.*(k.field). An absent key
    // leaves its member unset.
    for (const ResultKey &k : kResultKeys)
        result.*k.field = r.optString(QString::fromLatin1(k.key));
    return result;
}

OrderedJson WindcaveResult::toJson() const {
    OrderedJson o = OrderedJson::object();
    for (const ResultKey &k : kResultKeys)
        o.insert(QString::fromLatin1(k.key), this->*k.field);
    return o;
}

// Nothing is required, so a partial state report is accepted and each missing field stays unset.
WindcaveMeta WindcaveMeta::fromJson(const JsonReader &r) {
    WindcaveMeta m;
    m.B1 = r.optString(QStringLiteral("B1"));
    m.B2 = r.optString(QStringLiteral("B2"));
    m.Complete = r.optTruncated(QStringLiteral("Complete"));
    m.DL1 = r.optString(QStringLiteral("DL1"));
    m.DL2 = r.optString(QStringLiteral("DL2"));
    m.Rcpt = r.optString(QStringLiteral("Rcpt"));
    m.RcptW = r.optString(QStringLiteral("RcptW"));
    m.ReCo = r.optString(QStringLiteral("ReCo"));
    // Keeps a report without a result distinct from one whose result object is empty.
    if (const auto result = r.optChild(QStringLiteral("Result")))
        m.Result = WindcaveResult::fromJson(*result);
    m.StatusId = r.optTruncated(QStringLiteral("StatusId"));
    m.Tmo = r.optString(QStringLiteral("Tmo"));
    m.TxnRef = r.optString(QStringLiteral("TxnRef"));
    m.TxnStatusId = r.optTruncated(QStringLiteral("TxnStatusId"));
    m.TxnType = r.optEnumeration<WindcaveTxType>(QStringLiteral("TxnType"));
    return m;
}

OrderedJson WindcaveMeta::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("B1"), B1);
    o.insert(QStringLiteral("B2"), B2);
    o.insert(QStringLiteral("Complete"), Complete);
    o.insert(QStringLiteral("DL1"), DL1);
    o.insert(QStringLiteral("DL2"), DL2);
    o.insert(QStringLiteral("Rcpt"), Rcpt);
    o.insert(QStringLiteral("RcptW"), RcptW);
    o.insert(QStringLiteral("ReCo"), ReCo);
    // The nested object is written by WindcaveResult::toJson, passed as a member pointer for
    // optJson to apply.
    o.insert(QStringLiteral("Result"), jsonforms::optJson(Result, &WindcaveResult::toJson));
    o.insert(QStringLiteral("StatusId"), StatusId);
    o.insert(QStringLiteral("Tmo"), Tmo);
    o.insert(QStringLiteral("TxnRef"), TxnRef);
    o.insert(QStringLiteral("TxnStatusId"), TxnStatusId);
    o.insert(QStringLiteral("TxnType"), jsonforms::enumJson(TxnType));
    return o;
}

// The width arrives as text and may be missing or unusable, so anything outside the accepted range
// falls back to the default. " 42 " gives 42, while "0", "201", "abc" and empty text all give 27.
int WindcaveMeta::receiptWidth() const {
    constexpr int kDefault = 27;
    if (!RcptW)
        return kDefault;
    bool ok = false;
    const int w = RcptW->trimmed().toInt(&ok);
    // `ok` has to be tested as well as the range, since toInt reports a failed conversion through
    // it.
    return ok && w >= 1 && w <= 200 ? w : kDefault;
}
