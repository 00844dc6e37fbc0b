/*
 * Supplies the staff choices of table, menu, menu view and theme colour, and applies the one
 * picked. The list getters build fresh maps from the application state and mark the current entry;
 * the choose methods look the given id or index up again before they hand the value to the state.
 * The state's changed signal is relayed, so QML rebuilds the lists after a choice.
 */
#include "StaffChoicesState.h"

#include "states/AppState.h"
#include "utils/Task.h"

#include <QColor>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStaff, "vornex.staff")

StaffChoicesState::StaffChoicesState(QObject *parent)
    : QObject(parent) {}

void StaffChoicesState::setAppState(AppState *state) {
    if (m_appState == state)
        return;
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
    m_appState = state;
    if (m_appState)
        connect(m_appState, &AppState::changed, this, &StaffChoicesState::changed);
    emit changed();
}

// Sorts its own copy, so the store's list keeps its order. Being stable, it leaves tables with
// equal sortOrder as they were: A2, B1, C1 becomes B1, C1, A2.
QList<StoreTable> StaffChoicesState::sortedTables(QList<StoreTable> tables) {
    std::stable_sort(tables.begin(), tables.end(),
                     [](const StoreTable &a, const StoreTable &b) { return a.sortOrder < b.sortOrder; });
    return tables;
}

QVariantList StaffChoicesState::tables() const {
    QVariantList out;
    if (!m_appState || !m_appState->storeDetail())
        return out;
    const auto &current = m_appState->setting().table;
    for (const StoreTable &t : sortedTables(m_appState->storeDetail()->tables))
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("code"), t.code},
                           {QStringLiteral("current"), current && current->id == t.id}};
    return out;
}

// True only when a table was assigned; the table already in use, an unknown id or a missing store
// detail gives false.
bool StaffChoicesState::chooseTable(const QString &id) {
    if (!m_appState || !m_appState->storeDetail())
        return false;
    const auto &current = m_appState->setting().table;
    if (current && current->id == id)
        return false;
    for (const StoreTable &t : m_appState->storeDetail()->tables) {
        if (t.id == id) {
            m_appState->assignTable(t);
            return true;
        }
    }
    return false;
}

QVariantList StaffChoicesState::menus() const {
    QVariantList out;
    if (!m_appState || !m_appState->menus())
        return out;
    const auto &current = m_appState->setting().displayingMenu;
    for (const Menu &m : *m_appState->menus())
        out << QVariantMap{{QStringLiteral("uuid"), m.uuid},
                           {QStringLiteral("name"), m.name},
                           {QStringLiteral("current"), current && current->uuid == m.uuid}};
    return out;
}

void StaffChoicesState::loadMenus() {
    detach(_loadMenus(), "menu list");
}

// The loading flag goes on before the fetch and off after it, also when the fetch throws a
// std::exception, because that is caught here. Without a state it goes on and straight off again.
QCoro::Task<> StaffChoicesState::_loadMenus() {
    QPointer<StaffChoicesState> self(this);
    m_loadingMenus = true;
    emit changed();
    if (m_appState) {
        try {
            auto fetching = m_appState->fetchMenus();
            co_await std::move(fetching);
        } catch (const std::exception &e) {
            // The list held before stays; the request layer has told staff.
            qCWarning(lcStaff) << "menus failed:" << e.what();
        }
    }
    // The object may have been destroyed during the fetch, so self is checked before the flag is
    // touched.
    if (!self)
        co_return;
    m_loadingMenus = false;
    emit changed();
}

// The uuid must be in the list now held; after a reload that dropped the menu, the choice does
// nothing.
void StaffChoicesState::chooseMenu(const QString &uuid) {
    if (!m_appState || !m_appState->menus())
        return;
    for (const Menu &m : *m_appState->menus()) {
        if (m.uuid == uuid) {
            m_appState->setDisplayingMenu(m);
            return;
        }
    }
}

void StaffChoicesState::chooseMenuView(bool list) {
    if (m_appState)
        m_appState->setMenuView(list ? SettingEnums::MenuView::LIST : SettingEnums::MenuView::GRID);
}

QVariantList StaffChoicesState::themeColors() const {
    QVariantList out;
    const quint32 current = m_appState ? m_appState->setting().themeColor : 0;
    // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor would ignore.
    for (quint32 argb : kThemeColors)
        out << QVariantMap{{QStringLiteral("color"), QColor::fromRgba(argb)},
                           {QStringLiteral("current"), argb == current}};
    return out;
}

// The index is the position in themeColors(), which follows kThemeColors. The check for negatives
// comes before the cast, which would turn -1 into a huge number.
void StaffChoicesState::chooseThemeColor(int index) {
    if (m_appState && index >= 0 && index < int(kThemeColors.size()))
        m_appState->setThemeColor(kThemeColors.at(std::size_t(index)));
}
