/*
 * Gives screen texts by key for one language fixed at construction. The constructor settles the
 * language and points into the shared table; after that, lookups only read. Most named accessors
 * go through getByKey() and so inherit its fallback, while a few go through ownText(), which looks
 * in the current language alone. Switching language means making or assigning another object, and
 * texts fetched earlier stay in the old language.
 */
#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

// The kiosk's built-in string table in English ("en") and Simplified Chinese ("zh"), read for one language.
// A lookup falls back to English, then to the key itself, so an enumeration value without a text (DINEIN)
// shows its own name. Copies are cheap: the table is shared and never changes.
class AppLocalizations {
public:
    using Texts = QHash<QString, QString>;

    // "zh" (with any country or script, e.g. "zh_TW") selects Chinese; anything else English.
    explicit AppLocalizations(const QString &languageCode = QStringLiteral("en"));
    // Only the language of the locale counts, and the locale itself is not kept. The string
    // constructor delegates here, so "zh_TW" and a Chinese QLocale both end with languageCode()
    // "zh", while "fr" ends with "en".
    explicit AppLocalizations(const QLocale &locale);

    // True when the locale's language is English or Chinese, whatever its country or script.
    [[nodiscard]] static bool isSupported(const QLocale &locale);
    // Language code -> key -> text, exactly "en" and "zh"; built once, on first use.
    [[nodiscard]] static const QHash<QString, Texts> &localizedValues();

    // "en" or "zh".
    [[nodiscard]] QString languageCode() const { return m_languageCode; }
    // Current language, then English, then the key. An empty text is a text, not a miss.
    [[nodiscard]] QString getByKey(const QString &key) const;

    // The accessors let the compiler catch a misspelt name at the call site, but it cannot check
    // the key inside the quotes. A key missing from the Chinese texts shows English; one missing
    // from both shows the key itself, here "accountNotSetup".
    [[nodiscard]] QString accountNotSetup() const { return getByKey(QStringLiteral("accountNotSetup")); }
    // Named like an action, as are save(), add(), login() and others below, but it only returns a
    // label and changes nothing.
    [[nodiscard]] QString remove() const { return getByKey(QStringLiteral("remove")); }
    [[nodiscard]] QString note() const { return getByKey(QStringLiteral("note")); }
    [[nodiscard]] QString printZone() const { return getByKey(QStringLiteral("printZone")); }
    [[nodiscard]] QString quantity() const { return getByKey(QStringLiteral("quantity")); }
    [[nodiscard]] QString syncSuccess() const { return getByKey(QStringLiteral("syncSuccess")); }
    [[nodiscard]] QString syncingStoreData() const { return getByKey(QStringLiteral("syncingStoreData")); }
    [[nodiscard]] QString takeAway() const { return getByKey(QStringLiteral("takeAway")); }
    [[nodiscard]] QString advancedSetting() const { return getByKey(QStringLiteral("advancedSetting")); }
    [[nodiscard]] QString standaloneMode() const { return getByKey(QStringLiteral("standaloneMode")); }
    // Strict lookup in the current language: a missing entry gives an empty string, neither the
    // English text nor the key. The entry must therefore be present in both languages.
    [[nodiscard]] QString suboptionMode() const { return ownText(QStringLiteral("suboptionMode")); }
    // Strict as well, unlike productPhoto(). If the Chinese texts lacked both keys, this would
    // give an empty string and productPhoto() its English text or key.
    [[nodiscard]] QString optionPhoto() const { return ownText(QStringLiteral("optionPhoto")); }
    [[nodiscard]] QString productPhoto() const { return getByKey(QStringLiteral("productPhoto")); }
    [[nodiscard]] QString orderMode() const { return getByKey(QStringLiteral("orderMode")); }
    [[nodiscard]] QString clearTableAfterOrderPlaced() const {
        return getByKey(QStringLiteral("clearTableAfterOrderPlaced"));
    }
    [[nodiscard]] QString noMenus() const { return getByKey(QStringLiteral("noMenus")); }
    [[nodiscard]] QString selectMenu() const { return getByKey(QStringLiteral("selectMenu")); }
    [[nodiscard]] QString confirm() const { return getByKey(QStringLiteral("confirm")); }
    [[nodiscard]] QString cancel() const { return getByKey(QStringLiteral("cancel")); }
    [[nodiscard]] QString confirmRemoveItem() const { return getByKey(QStringLiteral("confirmRemoveItem")); }
    [[nodiscard]] QString logoutConfirm() const { return getByKey(QStringLiteral("logoutConfirm")); }
    [[nodiscard]] QString invalidPin() const { return getByKey(QStringLiteral("invalidPin")); }
    [[nodiscard]] QString surcharge() const { return getByKey(QStringLiteral("surcharge")); }
    [[nodiscard]] QString total() const { return getByKey(QStringLiteral("total")); }
    [[nodiscard]] QString save() const { return getByKey(QStringLiteral("save")); }
    [[nodiscard]] QString add() const { return getByKey(QStringLiteral("add")); }
    [[nodiscard]] QString checkOptions() const { return getByKey(QStringLiteral("checkOptions")); }
    // Current language only, so in Chinese a missing entry gives an empty label rather than the
    // English one.
    [[nodiscard]] QString next() const { return ownText(QStringLiteral("next")); }
    // Shares the strict lookup of next(), so add or rename the two entries in both languages
    // together with the accessors.
    [[nodiscard]] QString prev() const { return ownText(QStringLiteral("prev")); }
    [[nodiscard]] QString dialogWillBeClose() const { return getByKey(QStringLiteral("dialogWillBeClose")); }
    [[nodiscard]] QString enterPincode() const { return getByKey(QStringLiteral("enterPincode")); }
    // A label, not a setter, and the same goes for setMenuView(), setThemeColor(), setMenu() and
    // setTable(). All are const and take no argument.
    [[nodiscard]] QString setPincode() const { return getByKey(QStringLiteral("setPincode")); }
    [[nodiscard]] QString updatedSuccessfully() const {
        return getByKey(QStringLiteral("updatedSuccessfully"));
    }
    [[nodiscard]] QString printNoZoneItems() const { return getByKey(QStringLiteral("printNoZoneItems")); }
    [[nodiscard]] QString editPrinter() const { return getByKey(QStringLiteral("editPrinter")); }
    [[nodiscard]] QString addPrinter() const { return getByKey(QStringLiteral("addPrinter")); }
    [[nodiscard]] QString eftposStatus() const { return getByKey(QStringLiteral("eftposStatus")); }
    [[nodiscard]] QString unpair() const { return getByKey(QStringLiteral("unpair")); }
    [[nodiscard]] QString pair() const { return getByKey(QStringLiteral("pair")); }
    [[nodiscard]] QString refresh() const { return getByKey(QStringLiteral("refresh")); }
    [[nodiscard]] QString eftposUnpairedMessage() const {
        return getByKey(QStringLiteral("eftposUnpairedMessage"));
    }
    [[nodiscard]] QString emptyCartConfirm() const { return getByKey(QStringLiteral("emptyCartConfirm")); }
    [[nodiscard]] QString serialNumber() const { return getByKey(QStringLiteral("serialNumber")); }
    // Lookups are case-sensitive, so the capitals belong to the key; "eftposAddress" would be a
    // different one.
    [[nodiscard]] QString EFTPOSAddress() const { return getByKey(QStringLiteral("EFTPOSAddress")); }
    [[nodiscard]] QString setting() const { return getByKey(QStringLiteral("setting")); }
    [[nodiscard]] QString resetSuccess() const { return getByKey(QStringLiteral("resetSuccess")); }
    [[nodiscard]] QString history() const { return getByKey(QStringLiteral("history")); }
    [[nodiscard]] QString noOrdersFound() const { return getByKey(QStringLiteral("noOrdersFound")); }
    [[nodiscard]] QString allPaymentStatus() const { return getByKey(QStringLiteral("allPaymentStatus")); }
    [[nodiscard]] QString orderType() const { return getByKey(QStringLiteral("orderType")); }
    [[nodiscard]] QString allType() const { return getByKey(QStringLiteral("allType")); }
    [[nodiscard]] QString assignTableRequired() const {
        return getByKey(QStringLiteral("assignTableRequired"));
    }
    [[nodiscard]] QString closeDownMainMessage() const {
        return getByKey(QStringLiteral("closeDownMainMessage"));
    }
    [[nodiscard]] QString login() const { return getByKey(QStringLiteral("login")); }
    [[nodiscard]] QString password() const { return getByKey(QStringLiteral("password")); }
    [[nodiscard]] QString mobile() const { return getByKey(QStringLiteral("mobile")); }
    [[nodiscard]] QString enterPassword() const { return getByKey(QStringLiteral("enterPassword")); }
    [[nodiscard]] QString enterMobileName() const { return getByKey(QStringLiteral("enterMobileName")); }
    [[nodiscard]] QString viewCart() const { return getByKey(QStringLiteral("viewCart")); }
    [[nodiscard]] QString noProductsAvailable() const {
        return getByKey(QStringLiteral("noProductsAvailable"));
    }
    [[nodiscard]] QString callRequestSent() const { return getByKey(QStringLiteral("callRequestSent")); }
    [[nodiscard]] QString callRequestAlready() const {
        return getByKey(QStringLiteral("callRequestAlready"));
    }
    [[nodiscard]] QString backToHome() const { return getByKey(QStringLiteral("backToHome")); }
    [[nodiscard]] QString noPrinter() const { return getByKey(QStringLiteral("noPrinter")); }
    [[nodiscard]] QString inUse() const { return getByKey(QStringLiteral("inUse")); }
    [[nodiscard]] QString manualConnectPrinter() const {
        return getByKey(QStringLiteral("manualConnectPrinter"));
    }
    [[nodiscard]] QString selectTable() const { return getByKey(QStringLiteral("selectTable")); }
    // The text comes back exactly as stored. No lookup here fills in arguments, so a caller that
    // wants to show the limit itself has to add the number.
    [[nodiscard]] QString overMaxLimit() const { return getByKey(QStringLiteral("overMaxLimit")); }
    [[nodiscard]] QString overMinLimit() const { return getByKey(QStringLiteral("overMinLimit")); }
    [[nodiscard]] QString itemNA() const { return getByKey(QStringLiteral("itemNA")); }
    [[nodiscard]] QString continueOrder() const { return getByKey(QStringLiteral("continueOrder")); }
    // A text for display, unrelated to sqlvalue::seconds(), which converts a date-time.
    [[nodiscard]] QString seconds() const { return getByKey(QStringLiteral("seconds")); }
    // Returns only its own text; combining it with a count or with seconds() is up to the caller.
    [[nodiscard]] QString backToHomeAfter() const { return getByKey(QStringLiteral("backToHomeAfter")); }
    [[nodiscard]] QString setMenuView() const { return getByKey(QStringLiteral("setMenuView")); }
    [[nodiscard]] QString items() const { return getByKey(QStringLiteral("items")); }
    [[nodiscard]] QString deliveryDetail() const { return getByKey(QStringLiteral("deliveryDetail")); }
    [[nodiscard]] QString pickupDetail() const { return getByKey(QStringLiteral("pickupDetail")); }
    [[nodiscard]] QString off() const { return getByKey(QStringLiteral("off")); }
    [[nodiscard]] QString on() const { return getByKey(QStringLiteral("on")); }
    // The key is in upper case with an underscore. Code that holds this name as a string can pass
    // it to getByKey() and get the same text.
    [[nodiscard]] QString PAIRED_DISCONNECTED() const {
        return getByKey(QStringLiteral("PAIRED_DISCONNECTED"));
    }
    [[nodiscard]] QString reset() const { return getByKey(QStringLiteral("reset")); }
    [[nodiscard]] QString transactionFailed() const { return getByKey(QStringLiteral("transactionFailed")); }
    [[nodiscard]] QString transactionSuccess() const {
        return getByKey(QStringLiteral("transactionSuccess"));
    }
    [[nodiscard]] QString waitingCardPay() const { return getByKey(QStringLiteral("waitingCardPay")); }
    [[nodiscard]] QString setThemeColor() const { return getByKey(QStringLiteral("setThemeColor")); }
    // Only the label; calling it does not end the program.
    [[nodiscard]] QString exitApp() const { return getByKey(QStringLiteral("exitApp")); }
    [[nodiscard]] QString closeDown() const { return getByKey(QStringLiteral("closeDown")); }
    [[nodiscard]] QString reOpen() const { return getByKey(QStringLiteral("reOpen")); }
    [[nodiscard]] QString pincode() const { return getByKey(QStringLiteral("pincode")); }
    [[nodiscard]] QString themeColor() const { return getByKey(QStringLiteral("themeColor")); }
    [[nodiscard]] QString setMenu() const { return getByKey(QStringLiteral("setMenu")); }
    [[nodiscard]] QString menuView() const { return getByKey(QStringLiteral("menuView")); }
    [[nodiscard]] QString setTable() const { return getByKey(QStringLiteral("setTable")); }
    [[nodiscard]] QString refreshStoreData() const { return getByKey(QStringLiteral("refreshStoreData")); }
    [[nodiscard]] QString reOpenSuccessful() const { return getByKey(QStringLiteral("reOpenSuccessful")); }
    [[nodiscard]] QString closeDownSuccessful() const {
        return getByKey(QStringLiteral("closeDownSuccessful"));
    }
    // The translated text for the key "language", not the language in use, which languageCode()
    // gives.
    [[nodiscard]] QString language() const { return getByKey(QStringLiteral("language")); }
    // The one accessor here whose key differs from its name. A search for "networkMsg" in the
    // table will not lead to this text, and renaming the entry means changing "noNetwork" both
    // here and in the table.
    [[nodiscard]] QString networkMsg() const { return getByKey(QStringLiteral("noNetwork")); }

private:
    // Current language only, no fallback; for texts that both languages always hold.
    [[nodiscard]] QString ownText(const QString &key) const { return m_texts->value(key); }

    // Must stay declared before m_texts: members are initialised in declaration order, and the
    // lookup for m_texts uses this code.
    QString m_languageCode;
    // Points into the table returned by localizedValues() and owns nothing, so the default copy is
    // right and there is nothing to delete. That table must stay unchanged, since a change to the
    // hash could move the texts.
    const Texts *m_texts;
    // The fallback for getByKey(). When the language is "en" it equals m_texts, so a missing key
    // is looked up twice in the same texts before the key is returned.
    const Texts *m_english;
};
