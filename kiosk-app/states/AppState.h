#pragma once

#include "models/Advertisement.h"
#include "models/AnzPosStoreConfig.h"
#include "models/Category.h"
#include "models/Menu.h"
#include "models/Setting.h"
#include "models/StoreConfig.h"
#include "models/StoreDetail.h"
#include "models/StoreTable.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class ConnectionModes;
class OfflineSyncScheduler;
class OrderingOptions;
class Preferences;
class Services;
class SocketClientService;
class StoreCatalogue;
class UiServices;

// One payment method as this kiosk may offer it.
struct PaymentMethodOption {
    PaymentMethod method = PaymentMethod::CASH;
    bool storeAvailable = false; // the store's switches allow it
    bool appAvailable = true;    // staff left it on
    bool kioskAvailable = true;  // may be offered on the cart page
    std::optional<AssemblyPaySurcharge> surcharge;
    std::optional<AnzPosSurcharge> anzSurcharge;
};

// Whether an order type is offered on the idle screen.
struct OrderOption {
    OrderTypeOption type = OrderTypeOption::DINEIN;
    bool available = true;
};

// Whether the cart of an order type first asks for a scanned table number.
struct ScanningOption {
    ScanningTypeOption type = ScanningTypeOption::DINEIN;
    bool storeAvailable = true;
    bool appAvailable = false;
};

// What a store load does to the payment states the root owns. Each may be absent (nothing done).
struct PaymentStateHooks {
    std::function<std::optional<QString>()> spiType; // the active card-terminal provider
    std::function<void()> clearSpiType;              // SpiState.updateSpiType(none)
    std::function<void()> startAnzDeactivate;        // started, not awaited
    std::function<void()> startWindcaveInit;         // started, not awaited
    std::function<void()> startLinklyCloudInit;      // started, not awaited
};

// The application state: the live settings record with its mutators, the store and its menus,
// the ordering options and the connection modes. Every settings mutator changes the record in
// place, notifies (except setPincode) and writes the whole record as JSON text under "setting".
// The store, the options and the connection modes are worked by the helpers beside it.
class QQmlEngine;
class QJSEngine;

class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Accent colour chosen by staff.
    Q_PROPERTY(QColor themeColor READ themeColor NOTIFY changed)
    // Menu page layout.
    Q_PROPERTY(SettingEnums::MenuView menuView READ menuView NOTIFY changed)
    // Flat ("/menu") or step ("/menu_step") ordering.
    Q_PROPERTY(SettingEnums::OrderMode orderMode READ orderMode NOTIFY changed)
    // Product pictures shown or hidden.
    Q_PROPERTY(SettingEnums::PhotoMode photoMode READ photoMode NOTIFY changed)
    // Option-value pictures shown or hidden.
    Q_PROPERTY(SettingEnums::PhotoMode optionPhotoMode READ optionPhotoMode NOTIFY changed)
    // One tab per option (NEW) or one list (OLD).
    Q_PROPERTY(SettingEnums::SuboptionMode suboptionMode READ suboptionMode NOTIFY changed)
    // The kiosk shows its closed message.
    Q_PROPERTY(bool closeDown READ closeDown NOTIFY changed)
    // The cart asks for the customer's names.
    Q_PROPERTY(bool inputUserName READ inputUserName NOTIFY changed)
    // Screen rotation in degrees: 0, 90, 180 or 270.
    Q_PROPERTY(int orientationAngle READ orientationAngle NOTIFY changed)
    // Whether a staff PIN is set.
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
    // Code of the assigned table, empty without one.
    Q_PROPERTY(QString tableCode READ tableCode NOTIFY changed)
    // Interface language code ("en", "zh").
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY changed)

public:
    static inline const QString kSettingKey = QStringLiteral("setting");

    AppState(Preferences &prefs, Setting setting, QString localeCode, bool autoPrintReceipt,
             QObject *parent = nullptr);

    // The stored record, or the defaults when there is none; an unreadable one is logged and
    // replaced by the defaults, so start-up never fails on stored data.
    static Setting loadSetting(const Preferences &prefs);
    // The root's instance for QML; it stays owned by the root.
    static AppState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const Setting &setting() const { return m_setting; }
    [[nodiscard]] Preferences &preferences() const { return m_prefs; }
    [[nodiscard]] bool autoPrintReceipt() const { return m_autoPrintReceipt; }
    [[nodiscard]] QString localeCode() const { return m_localeCode; }
    [[nodiscard]] bool menuCategoriesLoaded() const { return m_menuCategoriesLoaded; }
    void setMenuCategoriesLoaded(bool loaded);

    [[nodiscard]] QColor themeColor() const { return QColor::fromRgba(m_setting.themeColor); }
    [[nodiscard]] MenuView menuView() const { return m_setting.menuView; }
    [[nodiscard]] OrderMode orderMode() const { return m_setting.orderMode; }
    [[nodiscard]] PhotoMode photoMode() const { return m_setting.photoMode; }
    [[nodiscard]] PhotoMode optionPhotoMode() const { return m_setting.optionPhotoMode; }
    [[nodiscard]] SuboptionMode suboptionMode() const { return m_setting.suboptionMode; }
    [[nodiscard]] bool closeDown() const { return m_setting.closeDown; }
    [[nodiscard]] bool inputUserName() const { return m_setting.inputUserName; }
    [[nodiscard]] int orientationAngle() const { return m_setting.orientationAngle; }
    [[nodiscard]] bool hasPin() const { return m_setting.hasPin(); }
    [[nodiscard]] QString tableCode() const { return m_setting.table ? m_setting.table->code : QString(); }

    void assignTable(const std::optional<StoreTable> &table);
    // Stores the PIN protected; the empty PIN removes it. Does not notify.
    Q_INVOKABLE void setPincode(const QString &pin);
    // Whether `entered` is the staff PIN. A PIN an older version stored in plain text is
    // accepted once and rewritten protected.
    Q_INVOKABLE bool checkPincode(const QString &entered);
    Q_INVOKABLE void setMenuView(SettingEnums::MenuView view);
    void setThemeColor(quint32 argb);
    Q_INVOKABLE void setThemeColor(const QColor &color) { setThemeColor(quint32(color.rgba())); }
    Q_INVOKABLE void setCloseDown(bool closeDown);
    Q_INVOKABLE void setOrderMode(SettingEnums::OrderMode mode);
    Q_INVOKABLE void setPhotoMode(SettingEnums::PhotoMode mode);
    Q_INVOKABLE void setOptionPhotoMode(SettingEnums::PhotoMode mode);
    Q_INVOKABLE void setSuboptionMode(SettingEnums::SuboptionMode mode);
    Q_INVOKABLE void setInputUserName(bool input);
    // Lasts for the run: the stored record does not carry it.
    Q_INVOKABLE void setStandaloneMode(bool standalone);
    Q_INVOKABLE void setClearTableAfterOrderPlaced(bool clear);
    void setDisplayingMenu(const std::optional<Menu> &menu);
    // 90, 180 and 270 stay, anything else is 0; the window follows `orientationAngle`.
    Q_INVOKABLE void applyOrientationAngle(int angle, bool persist = true);

    // The window orientation an angle asks for: portrait up, landscape left, portrait down,
    // landscape right.
    static Qt::ScreenOrientation preferredOrientation(int angle);

    // ---- Store data, menus, options, locale, counters and connection modes ----
    using Clock = std::function<QDateTime()>;
    static inline const QString kOrderNumberKey = QStringLiteral("orderNumber");
    static inline const QString kStoreIdKey = QStringLiteral("storeId");

    ~AppState() override;

    // What the operations below reach: the backend, the screen, the database (offline sync; may be
    // null) and the station link (may be null). The root calls this once after construction.
    void attachServices(Services &services, UiServices &ui, AppDatabase *database = nullptr,
                        SocketClientService *socket = nullptr, Clock clock = {},
                        PaymentStateHooks payments = {});

    [[nodiscard]] const std::optional<StoreDetail> &storeDetail() const { return m_storeDetail; }
    [[nodiscard]] const QList<Advertisement> &ads() const { return m_ads; }
    [[nodiscard]] const QList<Category> &categories() const { return m_categories; }
    [[nodiscard]] const std::optional<QList<Menu>> &menus() const { return m_menus; }
    [[nodiscard]] const QList<MenuCategory> &menuCategories() const { return m_menuCategories; }
    [[nodiscard]] const QList<PaymentMethodOption> &paymentMethodOptions() const {
        return m_paymentMethodOptions;
    }
    [[nodiscard]] const QList<OrderOption> &orderOptions() const { return m_orderOptions; }
    [[nodiscard]] const QList<ScanningOption> &scanningOptions() const { return m_scanningOptions; }
    [[nodiscard]] std::optional<QDateTime> lastCallServiceTime() const { return m_lastCallServiceTime; }
    [[nodiscard]] qint64 orderNumber() const { return m_orderNumber; }
    [[nodiscard]] bool socketModeActive() const { return m_socketModeActive; }
    [[nodiscard]] OfflineSyncScheduler *syncScheduler() const { return m_scheduler.get(); }

    // Loads the store profile, tables, print zones, tags, profile categories and advertisements, one
    // request after another, then the card-terminal check and the payment options. A failure
    // leaves what earlier steps set and propagates.
    QCoro::Task<> fetchStoreDetail(QString storeId, bool hideLoading = true);
    // Drops a card-terminal provider the store no longer allows.
    void updateEftposConfig();
    QCoro::Task<> fetchMenus();
    // Loads the displayed menu's categories once (choosing the first menu when none is displayed).
    QCoro::Task<> searchCurrentMenuCategory();
    // Applies a station "menu_response" payload. Refused unless its store is the stored "storeId";
    // payment configurations loaded from the backend are kept; the cached copy holds no wallet key.
    QCoro::Task<> applySocketMenuSnapshot(QJsonObject payload);
    // The snapshot's store object completed with what the kiosk holds (tables, location, switches,
    // id and name).
    static QJsonObject normalizeStoreJson(QJsonObject store, const std::optional<StoreDetail> &held);
    static QJsonArray normalizeAdRecords(const QJsonValue &ads);
    static OrderedJson defaultStoreConfig();

    void initPaymentMethodOptions();
    void updatePaymentMethodStoreAvailable(PaymentMethod method, bool flag);
    // Throws std::out_of_range when the list holds no option for `method`.
    void updatePaymentMethodAppAvailable(PaymentMethod method, bool flag);
    [[nodiscard]] PaymentMethodOption getPaymentMethodOption(PaymentMethod method) const;
    [[nodiscard]] bool checkPaymentMethod() const;
    void initOrderOptions();
    void initScanningOptions();
    void updateOrderTypeAvailable(OrderTypeOption type, bool flag);
    void updateScanningTypeAvailable(ScanningTypeOption type, bool flag);
    [[nodiscard]] OrderTypeOption availableOrderType() const;
    [[nodiscard]] bool checkIsBothOrderType() const;
    void updateOrderTypeSelected(OrderTypeOption type);
    [[nodiscard]] bool checkIsScanningDineInType() const;
    [[nodiscard]] bool checkIsScanningTakeAwayType() const;

    // `locale` is "en", "zh" or language_COUNTRY; the string table follows the language.
    Q_INVOKABLE void setLocale(const QString &locale);
    // "ZH_CN" for "zh" without a country, else "EN_US".
    [[nodiscard]] QString getLanguageCode() const;
    // Sign-out: English, no store, default settings (the stored record removed), no staff call.
    void reset();
    // Whether the token has at least six whole hours left. Throws on a failed request or a reply
    // without a numeric "expiration".
    QCoro::Task<bool> fetchValidToken(QString token);
    // Calls staff to the assigned table, at most once every 30 s.
    QCoro::Task<> callService();
    void addOrderNumber();
    void setAutoPrintReceipt(bool flag);
    [[nodiscard]] bool shouldUseSocketMode() const { return m_setting.isLocalMode && m_socketModeActive; }
    void setSocketModeActive(bool flag);
    QCoro::Task<> setPosSocketIp(QString text);
    [[nodiscard]] QString getPosSocketIp() const;
    QCoro::Task<> setLocalConnectionMode();
    QCoro::Task<> setCloudConnectionMode();
    // The offline sync schedule of the settings' mode, when offline mode is on.
    void startDataSync();
    void stopDataSync();

signals:
    void changed();

protected:
    // Writes the whole record under "setting".
    void persistSetting();
    Setting &mutableSetting() { return m_setting; }

private:
    friend class StoreCatalogue;
    friend class OrderingOptions;
    friend class ConnectionModes;

    Preferences &m_prefs;
    Setting m_setting;
    QString m_localeCode;
    bool m_autoPrintReceipt;
    bool m_menuCategoriesLoaded = false;

    // ---- Store data, menus, options, locale, counters and connection modes ----
    // The payment configurations of the last profile the backend gave; a station snapshot keeps them.
    struct PaymentConfigs {
        std::optional<StripeConfig> stripeConfig;
        std::optional<AssemblyPayConfig> assemblyPayConfig;
        std::optional<AssemblyPayConfig> storeConfigAssemblyPay;
        std::optional<WindcaveConfig> windcaveStoreConfig;
        std::optional<AnzPosStoreConfig> anzPosStoreConfig;
        std::optional<HuepayStoreConfig> huepayStoreConfig;
        std::optional<PyngStoreConfig> pyngStoreConfig;
    };
    [[nodiscard]] Services &services() const;
    [[nodiscard]] UiServices &ui() const;
    [[nodiscard]] QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    QCoro::Task<QJsonObject> getObject(QString path, QList<QPair<QString, QString>> params = {});
    void toastReadError(const JsonReadError &e) const;
    static qint64 loadOrderNumber(const Preferences &prefs);

    Services *m_services = nullptr;
    UiServices *m_ui = nullptr;
    AppDatabase *m_database = nullptr;
    SocketClientService *m_socket = nullptr;
    Clock m_clock;
    PaymentStateHooks m_payments;
    std::unique_ptr<OfflineSyncScheduler> m_scheduler;

    QString m_localeCountry;
    std::optional<StoreDetail> m_storeDetail;
    std::optional<PaymentConfigs> m_backendPayments;
    QList<Advertisement> m_ads;
    QList<Category> m_categories;
    std::optional<QList<Menu>> m_menus;
    QList<MenuCategory> m_menuCategories;
    QList<PaymentMethodOption> m_paymentMethodOptions;
    QList<OrderOption> m_orderOptions;
    QList<ScanningOption> m_scanningOptions;
    std::optional<QDateTime> m_lastCallServiceTime;
    qint64 m_orderNumber = 1;
    bool m_socketModeActive = false;

    std::unique_ptr<StoreCatalogue> m_catalogue;
    std::unique_ptr<OrderingOptions> m_options;
    std::unique_ptr<ConnectionModes> m_connection;
};
