#pragma once

#include "models/Menu.h"
#include "models/Setting.h"
#include "models/StoreTable.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Preferences;

// The application state: for now the live settings record with its mutators. Every mutator
// changes the record in place, notifies (except setPincode) and writes the whole record as JSON
// text under "setting".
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

signals:
    void changed();

protected:
    // Writes the whole record under "setting".
    void persistSetting();
    Setting &mutableSetting() { return m_setting; }

private:
    Preferences &m_prefs;
    Setting m_setting;
    QString m_localeCode;
    bool m_autoPrintReceipt;
    bool m_menuCategoriesLoaded = false;
};
