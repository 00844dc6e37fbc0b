#include "states/AppState.h"

#include "states/AppRoot.h"

#include "models/PinCode.h"
#include "utils/Preferences.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppState, "vornex.appstate")

AppState::AppState(Preferences &prefs, Setting setting, QString localeCode, bool autoPrintReceipt,
                   QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_setting(std::move(setting))
    , m_localeCode(std::move(localeCode))
    , m_autoPrintReceipt(autoPrintReceipt) {
    applyOrientationAngle(m_setting.orientationAngle, false);
}

Setting AppState::loadSetting(const Preferences &prefs) {
    const std::optional<QString> text = prefs.getString(kSettingKey);
    if (!text)
        return Setting{};
    try {
        return Setting::fromJson(JsonReader::parse(text->toUtf8()));
    } catch (const JsonReadError &e) {
        qCWarning(lcAppState) << "stored setting unreadable, using defaults:" << e.what();
        return Setting{};
    }
}

void AppState::persistSetting() {
    m_prefs.setString(kSettingKey, QString::fromUtf8(m_setting.toJson().toJson()));
}

void AppState::setMenuCategoriesLoaded(bool loaded) {
    m_menuCategoriesLoaded = loaded;
}

void AppState::assignTable(const std::optional<StoreTable> &table) {
    m_setting.table = table;
    emit changed();
    persistSetting();
}

void AppState::setPincode(const QString &pin) {
    m_setting.pinCode = PinCode::protect(pin);
    persistSetting();
}

bool AppState::checkPincode(const QString &entered) {
    if (!m_setting.pinMatches(entered))
        return false;
    if (m_setting.pinNeedsProtection())
        setPincode(entered);
    return true;
}

void AppState::setMenuView(MenuView view) {
    m_setting.menuView = view;
    emit changed();
    persistSetting();
}

void AppState::setThemeColor(quint32 argb) {
    m_setting.themeColor = argb;
    emit changed();
    persistSetting();
}

void AppState::setCloseDown(bool closeDown) {
    m_setting.closeDown = closeDown;
    emit changed();
    persistSetting();
}

void AppState::setOrderMode(OrderMode mode) {
    m_setting.orderMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setPhotoMode(PhotoMode mode) {
    m_setting.photoMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setOptionPhotoMode(PhotoMode mode) {
    m_setting.optionPhotoMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setSuboptionMode(SuboptionMode mode) {
    m_setting.suboptionMode = mode;
    emit changed();
    persistSetting();
}

void AppState::setInputUserName(bool input) {
    m_setting.inputUserName = input;
    emit changed();
    persistSetting();
}

void AppState::setStandaloneMode(bool standalone) {
    m_setting.standaloneMode = standalone;
    emit changed();
    persistSetting();
}

void AppState::setClearTableAfterOrderPlaced(bool clear) {
    m_setting.clearTableAfterOrderPlaced = clear;
    emit changed();
    persistSetting();
}

void AppState::setDisplayingMenu(const std::optional<Menu> &menu) {
    m_menuCategoriesLoaded = false;
    m_setting.displayingMenu = menu;
    emit changed();
    persistSetting();
}

void AppState::applyOrientationAngle(int angle, bool persist) {
    m_setting.orientationAngle = (angle == 90 || angle == 180 || angle == 270) ? angle : 0;
    if (persist)
        persistSetting();
    emit changed();
}

Qt::ScreenOrientation AppState::preferredOrientation(int angle) {
    switch (angle) {
    case 90:
        return Qt::LandscapeOrientation;
    case 180:
        return Qt::InvertedPortraitOrientation;
    case 270:
        return Qt::InvertedLandscapeOrientation;
    default:
        return Qt::PortraitOrientation;
    }
}

AppState *AppState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->appState());
}
