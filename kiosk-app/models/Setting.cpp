/*
 * Reads and writes the kiosk's settings record and answers questions about its PIN. Names are
 * matched ignoring case, and most members fall back to a value when the record lacks them. Those
 * fallbacks are chosen here and are not always the defaults of a newly constructed Setting, so the
 * two must be considered together. The PIN passes through both directions exactly as held; hashing
 * and comparing belong to PinCode.
 */
#include "models/Setting.h"

#include "models/JsonForms.h"
#include "models/PinCode.h"

namespace {
// Reads a list of enumeration names; an absent list gives an empty one.
template<typename E>
QList<E> namesList(const JsonReader &r, const QString &key) {
    QList<E> out;
    const std::optional<QJsonArray> a = r.optArray(key);
    if (!a)
        return out;
    for (qsizetype i = 0; i < a->size(); ++i) {
        // JsonReader looks values up by key, so each array element is wrapped in a small object
        // under "v". The path passed along ends in the element's index, such as [2] for the third,
        // so the reader knows its real place instead of "v".
        const JsonReader element(QJsonObject{{QStringLiteral("v"), a->at(i)}},
                                 r.pathOf(key) + u'[' + QString::number(i) + u']');
        out << element.template enumeration<E>(QStringLiteral("v"), Qt::CaseInsensitive);
    }
    return out;
}

template<typename E>
E enumOr(const JsonReader &r, const QString &key, E fallback) {
    return r.optEnumeration<E>(key, Qt::CaseInsensitive).value_or(fallback);
}
} // namespace

Setting Setting::fromJson(const JsonReader &r) {
    Setting s;
    if (const auto t = r.optChild(QStringLiteral("table")))
        s.table = StoreTable::fromJson(*t);
    s.menuView = r.enumeration<MenuView>(QStringLiteral("menuView"), Qt::CaseInsensitive);
    s.themeColor = colorConvert(r.string(QStringLiteral("themeColor")));
    s.pinCode = r.optString(QStringLiteral("pinCode"));
    s.clearTableAfterOrderPlaced = r.boolean(QStringLiteral("clearTableAfterOrderPlaced"));
    s.orderMode = enumOr(r, QStringLiteral("orderMode"), OrderMode::FLAT);
    s.photoMode = enumOr(r, QStringLiteral("photoMode"), PhotoMode::SHOW);
    s.optionPhotoMode = enumOr(r, QStringLiteral("optionPhotoMode"), PhotoMode::HIDE);
    // A record without this member reads as OLD, although a new Setting starts with NEW.
    s.suboptionMode = enumOr(r, QStringLiteral("suboptionMode"), SuboptionMode::OLD);
    s.disabledPaymentMethods = namesList<PaymentMethod>(r, QStringLiteral("disabledPaymentMethods"));
    s.disabledOrderOptions = namesList<OrderTypeOption>(r, QStringLiteral("disabledOrderOptions"));
    // An absent list replaces the member's default of both options with an empty list, so nothing
    // is disabled.
    s.disabledScanningOptions = namesList<ScanningTypeOption>(r, QStringLiteral("disabledScanningOptions"));
    s.closeDown = r.optBoolean(QStringLiteral("closeDown")).value_or(false);
    s.defaultSurcharge = r.optInteger<int>(QStringLiteral("defaultSurcharge")).value_or(0);
    // Unlike the surcharge, an absent discount stays absent, which keeps it distinct from a
    // discount of 0.
    s.defaultDiscount = r.optInteger<int>(QStringLiteral("defaultDiscount"));
    s.excludeDiscountItems = r.optBoolean(QStringLiteral("excludeDiscountItems")).value_or(false);
    if (const auto m = r.optChild(QStringLiteral("displayingMenu")))
        s.displayingMenu = Menu::fromJson(*m);
    s.offlineMode = r.optBoolean(QStringLiteral("offlineMode")).value_or(false);
    // The older key counts only when "isLocalMode" is absent: false there wins over a true
    // "isSocketMode".
    s.isLocalMode = r.optBoolean(QStringLiteral("isLocalMode"))
                        .value_or(r.optBoolean(QStringLiteral("isSocketMode")).value_or(false));
    if (const auto mode = r.optString(QStringLiteral("dataSyncMode")))
        s.dataSyncMode =
            EnumText<DataSyncMode>::fromName(*mode, Qt::CaseInsensitive).value_or(DataSyncMode::ONE_MIN);
    s.inputUserName = r.optBoolean(QStringLiteral("inputUserName")).value_or(false);
    s.orientationAngle = r.optInteger<int>(QStringLiteral("orientationAngle")).value_or(0);
    // Not taken from the record, so every loaded setting starts with this off, and toJson leaves
    // it out.
    s.standaloneMode = false;
    return s;
}

OrderedJson Setting::toJson() const {
    using namespace jsonforms;
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("table"), optJson(table, &StoreTable::toJson));
    o.insert(QStringLiteral("menuView"), enumJson(menuView));
    o.insert(QStringLiteral("themeColor"), colorText(themeColor));
    o.insert(QStringLiteral("pinCode"), pinCode);
    o.insert(QStringLiteral("clearTableAfterOrderPlaced"), clearTableAfterOrderPlaced);
    o.insert(QStringLiteral("orderMode"), enumJson(orderMode));
    o.insert(QStringLiteral("photoMode"), enumJson(photoMode));
    o.insert(QStringLiteral("optionPhotoMode"), enumJson(optionPhotoMode));
    o.insert(QStringLiteral("suboptionMode"), enumJson(suboptionMode));
    o.insert(QStringLiteral("disabledPaymentMethods"), enumListJson(disabledPaymentMethods));
    o.insert(QStringLiteral("disabledOrderOptions"), enumListJson(disabledOrderOptions));
    o.insert(QStringLiteral("disabledScanningOptions"), enumListJson(disabledScanningOptions));
    o.insert(QStringLiteral("closeDown"), closeDown);
    o.insert(QStringLiteral("defaultSurcharge"), defaultSurcharge);
    o.insert(QStringLiteral("defaultDiscount"), defaultDiscount);
    o.insert(QStringLiteral("excludeDiscountItems"), excludeDiscountItems);
    o.insert(QStringLiteral("displayingMenu"), optJson(displayingMenu, &Menu::toJson));
    o.insert(QStringLiteral("offlineMode"), offlineMode);
    o.insert(QStringLiteral("isLocalMode"), isLocalMode);
    o.insert(QStringLiteral("dataSyncMode"), enumJson(dataSyncMode));
    o.insert(QStringLiteral("inputUserName"), inputUserName);
    o.insert(QStringLiteral("orientationAngle"), orientationAngle);
    return o;
}

// hasPin comes first because it guards the dereference; with no PIN set, no entry matches, not
// even an empty one.
bool Setting::pinMatches(const QString &entered) const {
    return hasPin() && PinCode::matches(*pinCode, entered);
}

// Only reports the need. The caller has to replace pinCode with its protected form and store the
// setting.
bool Setting::pinNeedsProtection() const {
    return hasPin() && !PinCode::isProtected(*pinCode);
}
