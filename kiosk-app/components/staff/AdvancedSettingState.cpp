/*
 * Turns the application state's settings and option lists into strings and maps for QML, and
 * passes each change back to it. The getters read the state afresh and keep no copy; its changed
 * signal is relayed, so QML reads them again after a change. Enum values cross to QML and back as
 * their key names. Until open() or setPeers() has supplied a state, the getters return fixed
 * defaults and the setters do nothing. The connection actions are coroutines that await the state
 * and the station link, then report through setLink().
 */
#include "AdvancedSettingState.h"

#include "l10n/LocalizedTexts.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Task.h"

#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcAdvanced, "vornex.advancedsetting")

using OrderEnums::PaymentMethod;
using SettingEnums::OrderTypeOption;
using SettingEnums::ScanningTypeOption;

namespace {
// The enum must be registered with Q_ENUM or Q_ENUM_NS for QMetaEnum to know it. A value without a
// key gives a null pointer, which becomes an empty string.
template<typename E>
QString nameOf(E value) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// The reverse of nameOf(): a name that is no key of E gives nullopt, so callers drop an unknown
// name from QML instead of casting keyToValue's -1 to an enum value.
template<typename E>
std::optional<E> valueOf(const QString &name) {
    bool ok = false;
    const int v = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return E(v);
}

// Takes an int because two different enums use it. For a ScanningTypeOption the label is right
// only while its take-away value has the same number as OrderTypeOption::TAKEAWAY; any other
// number gives "inStore".
QString typeLabelKey(int type) {
    return type == int(OrderTypeOption::TAKEAWAY) ? QStringLiteral("takeAway") : QStringLiteral("inStore");
}
} // namespace

AdvancedSettingState::AdvancedSettingState(QObject *parent)
    : QObject(parent) {}

void AdvancedSettingState::setPeers(AppState *appState, SocketClientService *socket) {
    // Cuts the relay from the former state first; otherwise its changes would still make QML read
    // again, and setting the same state twice would relay each change twice.
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
    m_appState = appState;
    m_socket = socket;
    // Set even when both peers are null, so open() doesn't replace what was given here with the
    // root's.
    m_hasPeers = true;
    if (m_appState)
        connect(m_appState, &AppState::changed, this, &AdvancedSettingState::changed);
    // A different state can change any getter's result, so QML has to read them all again.
    emit changed();
}

void AdvancedSettingState::open() {
    // Peers are taken from the root once. If there is no root yet, m_hasPeers stays false and the
    // next open() tries again.
    if (!m_hasPeers) {
        if (AppRoot *root = AppRoot::current())
            setPeers(root->appState(), &root->socketClient());
    }
    QString address;
    if (m_socket && !m_socket->host().isEmpty())
        address = m_socket->host();
    else if (m_appState)
        address = m_appState->getPosSocketIp();
    setAddress(address);
    // Both flags start from the link itself, so a connecting flag left over from an earlier
    // opening is cleared.
    setLink(m_socket && m_socket->isConnected(), false);
}

bool AdvancedSettingState::clearTableAfterOrderPlaced() const {
    return m_appState && m_appState->setting().clearTableAfterOrderPlaced;
}

int AdvancedSettingState::orientationAngle() const {
    return m_appState ? m_appState->orientationAngle() : 0;
}

QString AdvancedSettingState::orderMode() const {
    return m_appState ? nameOf(m_appState->orderMode()) : QStringLiteral("FLAT");
}

// Two flags decide each entry: storeAvailable whether it is listed, appAvailable whether it is
// selected. A method the store allows but this app has turned off is thus listed with selected
// false. The label is already translated here, whereas the order and scanning types hand QML a
// key.
QVariantList AdvancedSettingState::paymentMethods() const {
    QVariantList out;
    if (!m_appState)
        return out;
    for (const PaymentMethodOption &o : m_appState->paymentMethodOptions()) {
        if (!o.storeAvailable)
            continue;
        const QString name = nameOf(o.method);
        out << QVariantMap{{QStringLiteral("method"), name},
                           {QStringLiteral("label"), LocalizedTexts::instance()->byKey(name)},
                           {QStringLiteral("selected"), o.appAvailable}};
    }
    return out;
}

// Unavailable types are listed too, with selected false, so that staff can turn them on again.
QVariantList AdvancedSettingState::orderTypes() const {
    QVariantList out;
    if (!m_appState)
        return out;
    for (const OrderOption &o : m_appState->orderOptions())
        out << QVariantMap{{QStringLiteral("type"), nameOf(o.type)},
                           {QStringLiteral("labelKey"), typeLabelKey(int(o.type))},
                           {QStringLiteral("selected"), o.available}};
    return out;
}

QVariantList AdvancedSettingState::scanningTypes() const {
    QVariantList out;
    if (!m_appState)
        return out;
    for (const ScanningOption &o : m_appState->scanningOptions())
        out << QVariantMap{{QStringLiteral("type"), nameOf(o.type)},
                           {QStringLiteral("labelKey"), typeLabelKey(int(o.type))},
                           {QStringLiteral("selected"), o.appAvailable}};
    return out;
}

// The first TAKEAWAY option decides; a list without one hides the row.
bool AdvancedSettingState::showInputUserName() const {
    if (!m_appState)
        return false;
    for (const OrderOption &o : m_appState->orderOptions())
        if (o.type == OrderTypeOption::TAKEAWAY)
            return o.available;
    return false;
}

bool AdvancedSettingState::inputUserName() const {
    return m_appState && m_appState->inputUserName();
}

// Without a state the photo and layout getters answer true, the opposite of the other flags, which
// answer false.
bool AdvancedSettingState::photoShown() const {
    return !m_appState || m_appState->photoMode() == SettingEnums::PhotoMode::SHOW;
}

bool AdvancedSettingState::optionPhotoShown() const {
    return !m_appState || m_appState->optionPhotoMode() == SettingEnums::PhotoMode::SHOW;
}

bool AdvancedSettingState::suboptionNew() const {
    return !m_appState || m_appState->suboptionMode() == SettingEnums::SuboptionMode::NEW;
}

bool AdvancedSettingState::standaloneMode() const {
    return m_appState && m_appState->setting().standaloneMode;
}

bool AdvancedSettingState::localMode() const {
    return m_appState && m_appState->setting().offlineMode && m_appState->setting().isLocalMode;
}

// An equal address emits nothing, which keeps a two-way binding with the text field from going
// round. The text is kept as typed; the connection actions trim it when they use it.
void AdvancedSettingState::setAddress(const QString &address) {
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged();
}

// Changes both flags before the one signal, so QML doesn't see half a change. A successful attempt
// goes from (false, false) through (false, true) to (true, false).
void AdvancedSettingState::setLink(bool connected, bool connecting) {
    if (m_isConnected == connected && m_isConnecting == connecting)
        return;
    m_isConnected = connected;
    m_isConnecting = connecting;
    emit linkChanged();
}

void AdvancedSettingState::setClearTable(bool clear) {
    if (m_appState)
        m_appState->setClearTableAfterOrderPlaced(clear);
}

void AdvancedSettingState::setOrientation(int angle) {
    if (m_appState)
        m_appState->applyOrientationAngle(angle);
}

// An unknown mode name is ignored and the stored mode stays.
void AdvancedSettingState::setOrderMode(const QString &mode) {
    if (const auto value = valueOf<SettingEnums::OrderMode>(mode); value && m_appState)
        m_appState->setOrderMode(*value);
}

// Flips appAvailable, looked up in the current list rather than taken from QML. A method the store
// doesn't allow is left alone, even if QML names it.
void AdvancedSettingState::togglePaymentMethod(const QString &method) {
    const auto value = valueOf<PaymentMethod>(method);
    if (!value || !m_appState)
        return;
    for (const PaymentMethodOption &o : m_appState->paymentMethodOptions()) {
        if (o.method != *value)
            continue;
        if (o.storeAvailable)
            m_appState->updatePaymentMethodAppAvailable(*value, !o.appAvailable);
        // The method has been found, so the loop ends here and doesn't read on in a list the
        // update may have changed.
        return;
    }
}

// Flips the current availability: a type now available is set to false, and the next call sets it
// to true. A name that isn't in the list changes nothing.
void AdvancedSettingState::toggleOrderType(const QString &type) {
    const auto value = valueOf<OrderTypeOption>(type);
    if (!value || !m_appState)
        return;
    for (const OrderOption &o : m_appState->orderOptions()) {
        if (o.type == *value) {
            m_appState->updateOrderTypeAvailable(*value, !o.available);
            return;
        }
    }
}

void AdvancedSettingState::toggleScanningType(const QString &type) {
    const auto value = valueOf<ScanningTypeOption>(type);
    if (!value || !m_appState)
        return;
    for (const ScanningOption &o : m_appState->scanningOptions()) {
        if (o.type == *value) {
            m_appState->updateScanningTypeAvailable(*value, !o.appAvailable);
            return;
        }
    }
}

void AdvancedSettingState::setInputUserName(bool input) {
    if (m_appState)
        m_appState->setInputUserName(input);
}

void AdvancedSettingState::setPhotoShown(bool shown) {
    if (m_appState)
        m_appState->setPhotoMode(shown ? SettingEnums::PhotoMode::SHOW : SettingEnums::PhotoMode::HIDE);
}

void AdvancedSettingState::setOptionPhotoShown(bool shown) {
    if (m_appState)
        m_appState->setOptionPhotoMode(shown ? SettingEnums::PhotoMode::SHOW : SettingEnums::PhotoMode::HIDE);
}

void AdvancedSettingState::setSuboptionNew(bool newLayout) {
    if (m_appState)
        m_appState->setSuboptionMode(newLayout ? SettingEnums::SuboptionMode::NEW
                                               : SettingEnums::SuboptionMode::OLD);
}

void AdvancedSettingState::setStandaloneMode(bool standalone) {
    if (m_appState)
        m_appState->setStandaloneMode(standalone);
}

void AdvancedSettingState::selectLocalConnection() {
    detach(_selectLocalConnection(), "local connection");
}

void AdvancedSettingState::selectCloudConnection() {
    detach(_selectCloudConnection(), "cloud connection");
}

void AdvancedSettingState::connectSocket() {
    detach(_connectSocket(), "station connect");
}

void AdvancedSettingState::disconnectSocket() {
    detach(_disconnectSocket(), "station disconnect");
}

// The application state and the link run to their end; this object's flags change only while the
// dialog is still up (self).
QCoro::Task<> AdvancedSettingState::_selectLocalConnection() {
    // Guarded copies, since this object, the state or the link may be destroyed during an await.
    // The members must not be read afterwards unless self is still set.
    QPointer<AdvancedSettingState> self(this);
    QPointer<AppState> app = m_appState;
    QPointer<SocketClientService> socket = m_socket;
    if (!app)
        co_return;
    auto switching = app->setLocalConnectionMode();
    co_await std::move(switching);
    // Read after the mode switch, so text typed while it ran counts. If the dialog is gone the
    // address is empty, and the branch below ends the coroutine before it touches a member.
    const QString address = self ? m_address.trimmed() : QString();
    // With nothing to connect to, local mode stays selected, but socket mode is turned off and the
    // row shows no link.
    if (address.isEmpty() || !socket) {
        if (app)
            app->setSocketModeActive(false);
        if (self)
            setLink(false, false);
        co_return;
    }
    // A non-empty address means self was still set, and nothing has been awaited since, so members
    // may be used here. The connected flag keeps its old value until the attempt ends.
    setLink(m_isConnected, true);
    auto connecting = socket->setAndConnect(address);
    const bool connected = co_await std::move(connecting);
    if (app)
        app->setSocketModeActive(connected);
    if (self)
        setLink(connected, false);
}

// Leaves the link object alone and clears only the flags shown, once the state has finished
// switching.
QCoro::Task<> AdvancedSettingState::_selectCloudConnection() {
    QPointer<AdvancedSettingState> self(this);
    QPointer<AppState> app = m_appState;
    if (!app)
        co_return;
    auto switching = app->setCloudConnectionMode();
    co_await std::move(switching);
    if (self)
        setLink(false, false);
}

QCoro::Task<> AdvancedSettingState::_connectSocket() {
    QPointer<AdvancedSettingState> self(this);
    QPointer<AppState> app = m_appState;
    QPointer<SocketClientService> socket = m_socket;
    // Copied before the first await, so the address stored later is the one that was tried, even
    // if the field is edited meanwhile.
    const QString address = m_address.trimmed();
    // Connecting needs local mode, but not offline mode, which localMode() asks for as well. An
    // address of spaces only counts as empty.
    if (!app || !socket || !app->setting().isLocalMode || address.isEmpty())
        co_return;
    setLink(m_isConnected, true);
    auto connecting = socket->setAndConnect(address);
    const bool connected = co_await std::move(connecting);
    // The address is stored whether or not the attempt succeeded, so a station that is switched
    // off now needn't be typed in again.
    if (app) {
        auto storing = app->setPosSocketIp(address);
        co_await std::move(storing);
    }
    if (!self)
        co_return;
    setLink(connected, false);
    // The mode is read again because it may have changed during the awaits: a link that came up
    // after a switch to cloud gives false here.
    if (app)
        app->setSocketModeActive(app->setting().isLocalMode && connected);
}

QCoro::Task<> AdvancedSettingState::_disconnectSocket() {
    QPointer<AdvancedSettingState> self(this);
    if (m_socket)
        m_socket->disconnect();
    if (m_appState)
        m_appState->setSocketModeActive(false);
    // Passes m_isConnecting through, so an attempt still under way goes on showing as connecting
    // until its own coroutine clears it.
    if (self)
        setLink(false, m_isConnecting);
    co_return;
}
