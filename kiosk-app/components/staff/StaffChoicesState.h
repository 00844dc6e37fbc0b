#pragma once

#include "models/StoreTable.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

class AppState;

// What the table, menu, view and theme dialogs offer and what a choice sets; each choice goes
// through one AppState operation that stores the settings.
class StaffChoicesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY changed)
    /// The store's tables by sort order: {id, code, current}.
    Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
    /// The fetched menus: {uuid, name, current}.
    Q_PROPERTY(QVariantList menus READ menus NOTIFY changed)
    /// The menu list is being fetched.
    Q_PROPERTY(bool loadingMenus READ loadingMenus NOTIFY changed)
    /// The five theme colours: {color, current}.
    Q_PROPERTY(QVariantList themeColors READ themeColors NOTIFY changed)
public:
    static constexpr std::array<quint32, 5> kThemeColors = {0xFF3E71B2, 0xFF212121, 0xFF432929, 0xFF29321F,
                                                            0xFFB73E3E};

    explicit StaffChoicesState(QObject *parent = nullptr);

    [[nodiscard]] AppState *appState() const { return m_appState; }
    void setAppState(AppState *state);
    [[nodiscard]] QVariantList tables() const;
    [[nodiscard]] QVariantList menus() const;
    [[nodiscard]] bool loadingMenus() const { return m_loadingMenus; }
    [[nodiscard]] QVariantList themeColors() const;

    // Stable by sort order.
    [[nodiscard]] static QList<StoreTable> sortedTables(QList<StoreTable> tables);

    // True when the dialog should close: the current table is no choice.
    Q_INVOKABLE bool chooseTable(const QString &id);
    Q_INVOKABLE void loadMenus();
    QCoro::Task<> _loadMenus();
    Q_INVOKABLE void chooseMenu(const QString &uuid);
    Q_INVOKABLE void chooseMenuView(bool list);
    Q_INVOKABLE void chooseThemeColor(int index);

signals:
    void changed();

private:
    QPointer<AppState> m_appState;
    bool m_loadingMenus = true;
};
