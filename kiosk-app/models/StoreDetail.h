#pragma once

#include "models/AnzPosStoreConfig.h"
#include "models/HuepayStoreConfig.h"
#include "models/PrintZone.h"
#include "models/PyngStoreConfig.h"
#include "models/StoreConfig.h"
#include "models/StoreTable.h"
#include "models/WindcaveConfig.h"
#include "utils/json/JsonReader.h"

#include <QList>
#include <QString>

#include <optional>

// The store's street address, printed at the head of receipts.
struct Address {
    std::optional<QString> address1;
    std::optional<QString> city;
    std::optional<QString> postCode;
    std::optional<QString> state;

    static Address fromJson(const JsonReader &r);
};

struct StripeConfig {
    std::optional<QString> accountId;
    std::optional<double> fee;

    static StripeConfig fromJson(const JsonReader &r);
};

// The profile of the store the kiosk serves, as the backend (or the station's snapshot) gives it.
struct StoreDetail {
    QString id;
    QString name;
    std::optional<QString> logoImgUrl;
    StoreConfig storeConfig;
    std::optional<StripeConfig> stripeConfig;
    QList<StoreTable> tables;
    std::optional<AssemblyPayConfig> assemblyPayConfig; // gives the ASSEMBLYPAYMENT card surcharge
    std::optional<WindcaveConfig> windcaveStoreConfig;
    std::optional<AnzPosStoreConfig> anzPosStoreConfig;
    std::optional<HuepayStoreConfig> huepayStoreConfig;
    std::optional<PyngStoreConfig> pyngStoreConfig;
    QList<PrintZone> printZones;
    QString abn;
    QString phone;
    Address address; // "location" / "address"

    // Any bad member fails the whole profile.
    static StoreDetail fromJson(const JsonReader &r);
};
