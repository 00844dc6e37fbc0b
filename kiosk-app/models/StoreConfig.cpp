/*
 * Reads and writes the store's ordering and payment switches together with its card surcharges. A
 * table pairs the JSON key of each plain text switch with its member, so reading is one loop,
 * while writing uses the table for the first rows and names the rest by hand to keep the output
 * order. A switch missing from the input is stored as "UNAVAILABLE", so it is written out
 * explicitly afterwards.
 */
#include "models/StoreConfig.h"

#include "models/JsonForms.h"

namespace {
const QString kUnavailable = QStringLiteral("UNAVAILABLE");

// The text switches in field order, each with its member pointer.
struct TextSwitch {
    const char *key;
    // A pointer to member, applied to a particular StoreConfig with .* when reading and ->* when
    // writing.
    QString StoreConfig::*field;
};
// Row order matters: toJson writes the first 15 rows by index and the last two, acceptMPay and
// acceptANZPos, by name. A row added before acceptMPay pushes acceptWindcave out of that loop
// unless its bound grows too; one added at the end is read but needs its own insert in toJson.
const TextSwitch kTextSwitches[] = {
    {"acceptOrdering", &StoreConfig::acceptOrdering},
    {"acceptDelivery", &StoreConfig::acceptDelivery},
    {"acceptTakeaway", &StoreConfig::acceptTakeaway},
    {"acceptStripeConnect", &StoreConfig::acceptStripeConnect},
    {"acceptPOD", &StoreConfig::acceptPOD},
    {"acceptBankTransfer", &StoreConfig::acceptBankTransfer},
    {"acceptSuperPayMiniPay", &StoreConfig::acceptSuperPayMiniPay},
    {"acceptCardPayment", &StoreConfig::acceptCardPayment},
    {"acceptCashPayment", &StoreConfig::acceptCashPayment},
    {"acceptPostPayPayment", &StoreConfig::acceptPostPayPayment},
    {"acceptAssemblyPayment", &StoreConfig::acceptAssemblyPayment},
    {"acceptSuperPay", &StoreConfig::acceptSuperPay},
    {"acceptChinaPay", &StoreConfig::acceptChinaPay},
    {"acceptOmiPay", &StoreConfig::acceptOmiPay},
    {"acceptWindcave", &StoreConfig::acceptWindcave},
    {"acceptMPay", &StoreConfig::acceptMPay},
    {"acceptANZPos", &StoreConfig::acceptANZPos},
};
} // namespace

AssemblyPaySurcharge AssemblyPaySurcharge::fromJson(const JsonReader &r) {
    AssemblyPaySurcharge s;
    s.value = r.integer(QStringLiteral("value"));
    // Both names are matched ignoring case, so differently cased input reads as the same card and
    // surcharge type.
    s.cardType = r.enumeration<CardType>(QStringLiteral("cardType"), Qt::CaseInsensitive);
    s.type = r.enumeration<CardSurchargeType>(QStringLiteral("type"), Qt::CaseInsensitive);
    return s;
}

OrderedJson AssemblyPaySurcharge::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("value"), value);
    o.insert(QStringLiteral("cardType"), enumName(cardType));
    o.insert(QStringLiteral("type"), enumName(type));
    return o;
}

AssemblyPayConfig AssemblyPayConfig::fromJson(const JsonReader &r) {
    return AssemblyPayConfig{r.list(QStringLiteral("surcharges"), &AssemblyPaySurcharge::fromJson)};
}

OrderedJson AssemblyPayConfig::toJson() const {
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("surcharges"), jsonforms::listJson(surcharges, &AssemblyPaySurcharge::toJson));
    return o;
}

StoreConfig StoreConfig::fromJson(const JsonReader &r) {
    StoreConfig c;
    // Covers all 17 rows, including the two that toJson writes separately.
    for (const TextSwitch &s : kTextSwitches)
        c.*s.field = r.optString(QString::fromLatin1(s.key)).value_or(kUnavailable);
    if (const auto a = r.optChild(QStringLiteral("assemblyPayConfig")))
        c.assemblyPayConfig = AssemblyPayConfig::fromJson(*a);
    c.enableLinkly = r.optBoolean(QStringLiteral("enableLinkly")).value_or(false);
    c.enableSorrelpay = r.optBoolean(QStringLiteral("enableSorrelpay")).value_or(false);
    // These two arrive in any JSON type; the spelling with a lower-case p wins.
    c.acceptHuePay =
        jsonforms::optTextForm(r, QStringLiteral("acceptHuepay"))
            .value_or(jsonforms::optTextForm(r, QStringLiteral("acceptHuePay")).value_or(kUnavailable));
    // Read by its text form, so a value that is not a JSON string can still be taken.
    c.acceptPyng = jsonforms::optTextForm(r, QStringLiteral("acceptPyng")).value_or(kUnavailable);
    return c;
}

OrderedJson StoreConfig::toJson() const {
    OrderedJson o = OrderedJson::object();
    // Rows 1 to 15 of the switch table, then the rest in field order.
    for (size_t i = 0; i < 15; ++i)
        o.insert(QString::fromLatin1(kTextSwitches[i].key), this->*kTextSwitches[i].field);
    // Placed between acceptWindcave and acceptMPay, which is why the loop above stops after 15
    // rows.
    o.insert(QStringLiteral("assemblyPayConfig"),
             jsonforms::optJson(assemblyPayConfig, &AssemblyPayConfig::toJson));
    o.insert(QStringLiteral("acceptMPay"), acceptMPay);
    o.insert(QStringLiteral("enableLinkly"), enableLinkly);
    o.insert(QStringLiteral("enableSorrelpay"), enableSorrelpay);
    o.insert(QStringLiteral("acceptANZPos"), acceptANZPos);
    // Only the capital-P spelling is written. fromJson still finds it, because the lower-case key
    // it tries first is then absent.
    o.insert(QStringLiteral("acceptHuePay"), acceptHuePay);
    o.insert(QStringLiteral("acceptPyng"), acceptPyng);
    return o;
}
