#pragma once

#include "models/StoreEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QString>

#include <optional>

// The outcome fields of a Windcave transaction; only RT (the failure reason) is shown.
struct WindcaveResult {
    std::optional<QString> AC, AP, AmtA, CH, CN, CT, DBID, DS, DS_TZ, DT, DT_TZ, PIX, RC, RID, RRN, RT, RTT,
        ST, TR;

    static WindcaveResult fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
};

// The Windcave station's state as the backend reports it; fields carry their JSON key names.
struct WindcaveMeta {
    std::optional<QString> B1;
    std::optional<QString> B2;
    std::optional<qint64> Complete;
    std::optional<QString> DL1;
    std::optional<QString> DL2;
    std::optional<QString> Rcpt;
    std::optional<QString> RcptW;
    std::optional<QString> ReCo;
    std::optional<WindcaveResult> Result;
    std::optional<qint64> StatusId;
    std::optional<QString> Tmo;
    std::optional<QString> TxnRef;
    std::optional<qint64> TxnStatusId; // 7: the receipt is ready to print
    std::optional<WindcaveTxType> TxnType;

    static WindcaveMeta fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    // Receipt line width: RcptW as a whole number from 1 to 200, else 27.
    [[nodiscard]] int receiptWidth() const;
};
