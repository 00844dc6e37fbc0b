#pragma once

#include "models/ColorConvert.h"
#include "models/Menu.h"
#include "models/OrderEnums.h"
#include "models/SettingEnums.h"
#include "models/StoreTable.h"
#include "utils/json/JsonReader.h"
#include "utils/json/OrderedJson.h"

#include <QList>
#include <QString>

#include <optional>

// The kiosk's persisted configuration, stored whole as JSON text under the preference "setting".
struct Setting {
    std::optional<StoreTable> table;
    MenuView menuView = MenuView::GRID;
    quint32 themeColor = kDefaultThemeColor; // ARGB
    std::optional<QString> pinCode;          // protected form (PinCode), or a legacy plain PIN
    bool clearTableAfterOrderPlaced = false;
    OrderMode orderMode = OrderMode::FLAT;
    PhotoMode photoMode = PhotoMode::SHOW;
    PhotoMode optionPhotoMode = PhotoMode::HIDE;
    SuboptionMode suboptionMode = SuboptionMode::NEW;
    QList<PaymentMethod> disabledPaymentMethods;
    QList<OrderTypeOption> disabledOrderOptions;
    QList<ScanningTypeOption> disabledScanningOptions{ScanningTypeOption::DINEIN,
                                                      ScanningTypeOption::TAKEAWAY};
    bool closeDown = false;
    int defaultSurcharge = 0;
    std::optional<int> defaultDiscount;
    bool excludeDiscountItems = false;
    std::optional<Menu> displayingMenu;
    bool offlineMode = false;
    bool isLocalMode = false;
    bool standaloneMode = false; // lasts for the run only; not part of the JSON
    DataSyncMode dataSyncMode = DataSyncMode::ONE_MIN;
    bool inputUserName = false;
    int orientationAngle = 0;

    // Names are read ignoring case. "menuView", "themeColor" and "clearTableAfterOrderPlaced" are
    // required; an older record's "isSocketMode" stands in for "isLocalMode"; an unknown sync mode
    // reads as ONE_MIN.
    static Setting fromJson(const JsonReader &r);
    [[nodiscard]] OrderedJson toJson() const;

    [[nodiscard]] bool hasPin() const { return pinCode && !pinCode->isEmpty(); }
    [[nodiscard]] bool pinMatches(const QString &entered) const;
    // A PIN stored in plain text by an older version, to be rewritten protected.
    [[nodiscard]] bool pinNeedsProtection() const;
};
