/*
 * Declares the store's payment and feature switches, together with the assembly-pay surcharge rows
 * nested in them. StoreDetail::fromJson reads a StoreConfig from the profile's "storeConfig"
 * object, and toJson gives the JSON form back. Each type compares member by member, so a newly
 * added member takes part in equality without further code.
 */
#pragma once

#include "models/StoreEnums.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// One card surcharge row of the store's assembly-pay configuration.
struct AssemblyPaySurcharge {
    // Read this together with `type`, which says whether the number is a unit amount or a
    // percentage.
    qint64 value = 0;
    CardType cardType = CardType::DEBIT;
    CardSurchargeType type = CardSurchargeType::UNIT;

    static AssemblyPaySurcharge fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const AssemblyPaySurcharge &) const = default;
};

struct AssemblyPayConfig {
    QList<AssemblyPaySurcharge> surcharges;

    static AssemblyPayConfig fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    // QList equality depends on order, so the same rows in another order count as a different
    // configuration.
    bool operator==(const AssemblyPayConfig &) const = default;
};

// The store's feature and payment switches. Each accept switch holds "AVAILABLE" or "UNAVAILABLE";
// a missing one reads as "UNAVAILABLE".
struct StoreConfig {
    // A default-constructed StoreConfig holds empty text here, which is neither of the two words.
    QString acceptOrdering;
    QString acceptDelivery;
    QString acceptTakeaway;
    QString acceptStripeConnect;
    QString acceptPOD;
    QString acceptBankTransfer;
    QString acceptSuperPayMiniPay;
    QString acceptCardPayment;
    QString acceptCashPayment;
    QString acceptPostPayPayment;
    QString acceptAssemblyPayment;
    QString acceptSuperPay;
    QString acceptChinaPay;
    QString acceptOmiPay;
    QString acceptWindcave;
    // Separate from StoreDetail::assemblyPayConfig, which is read from the top level of the
    // profile and gives the card surcharge.
    std::optional<AssemblyPayConfig> assemblyPayConfig;
    QString acceptMPay;
    bool enableLinkly = false;
    bool enableSorrelpay = false;
    QString acceptANZPos;
    QString acceptHuePay;
    QString acceptPyng;

    static StoreConfig fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;
    bool operator==(const StoreConfig &) const = default;
};
