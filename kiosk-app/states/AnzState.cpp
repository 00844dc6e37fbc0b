// Over 600 lines with a reason: the state, its event handlers and its display table are one
// description of the terminal and read best together.
#include "AnzState.h"

#include "AppRoot.h"
#include "payspi/client/Payspi.h"
#include "utils/Preferences.h"
#include "utils/Task.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <stdexcept>

// Drives an EFTPOS terminal through the Payspi plugin and publishes its state to QML as four
// separate statuses: pairing, connection, purchase and unpair. Calls go out through coroutines,
// and what the terminal made of them comes back as event maps in handleTimEvent, whose handlers
// move the statuses and start the next call. Pairing therefore runs as connect, login, activate,
// with a time limit on each step, and unpairing as deactivate, logout, disconnect. initTerminal
// has to run before events can arrive, because it makes the subscription. A purchase result counts
// only while the purchase status is processing.
Q_LOGGING_CATEGORY(lcAnz, "vornex.anz")

namespace {
const QString kIpKey = QStringLiteral("ANZIPAddress");
const QString kPosKey = QStringLiteral("ANZPOSID");
// The defaults stand in when a key has no stored value or there are no preferences. m_posId starts
// with the same number in the header, so change both together; m_ipAddress starts unset instead.
const QString kDefaultIp = QStringLiteral("192.168.1.99");
const QString kDefaultPos = QStringLiteral("12345678");
const QString kNotReady = QStringLiteral("Terminal not ready for transaction");
// The limit applies to one pairing step, not to the chain: with three timed steps, a pairing that
// ends well can take almost 3 x 60 = 180 seconds.
constexpr int kStepLimitSeconds = 60;

// Keeps "absent" apart from "wrong": a missing or null entry gives nullopt, while a double, a bool
// or a numeric string throws with the key in the message. _handleTransactionCompleted turns that
// throw into a failed purchase.
std::optional<qint64> optInteger(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        throw std::runtime_error(QStringLiteral("%1 is not an integer").arg(key).toStdString());
    }
}

// Compares exactly, so a missing status or a different spelling such as "Success" counts as
// failure.
bool isSuccess(const QVariantMap &map) {
    return map.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

// The code list applies to the result code, or to the message when there is none.
bool matches(const QString &message, const QString &resultCode, const QStringList &codes) {
    // A result code decides alone and must be equal to an entry. With a code outside the list, the
    // answer is false even if the message happens to contain a listed one.
    if (!resultCode.isEmpty())
        return codes.contains(resultCode);
    for (const QString &code : codes) {
        if (message.contains(code))
            return true;
    }
    return false;
}

// Needs an enum registered with Q_ENUM. A value without an enumerator gives an empty string, since
// valueToKey then returns null.
template<typename E>
QString valueName(E value) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}
} // namespace

// ---- ANZTransactionData ------------------------------------------------------------------------

ANZTransactionData ANZTransactionData::fromMap(const QVariantMap &map) {
    ANZTransactionData data;
    // These two results are dropped on purpose of the check alone: the amounts are not kept, but
    // one of a wrong type still throws and rejects the whole event.
    optInteger(map, QStringLiteral("amountInCents"));
    optInteger(map, QStringLiteral("amountExponent"));
    data.surchargeAmount = optInteger(map, QStringLiteral("surchargeAmount"));
    data.surchargeExponent = optInteger(map, QStringLiteral("surchargeExponent"));
    const QVariant receipts = map.value(QStringLiteral("receipts"));
    // An absent list leaves data.receipts unset, whereas an empty one sets it to an empty list, so
    // a reader can tell the two apart.
    if (receipts.isValid() && !receipts.isNull()) {
        if (receipts.typeId() != QMetaType::QVariantList)
            throw std::runtime_error("receipts is not a list");
        QList<QMap<QString, QString>> list;
        for (const QVariant &element : receipts.toList()) {
            // Null entries are skipped, but any other entry that is not a map rejects the event. A
            // receipt without "recipient" or "value" is kept with an empty string in that place.
            if (element.isNull())
                continue;
            if (element.typeId() != QMetaType::QVariantMap)
                throw std::runtime_error("a receipt is not a map");
            const QVariantMap r = element.toMap();
            list.append({{QStringLiteral("recipient"), r.value(QStringLiteral("recipient")).toString()},
                         {QStringLiteral("value"), r.value(QStringLiteral("value")).toString()}});
        }
        data.receipts = list;
    }
    const QVariant error = map.value(QStringLiteral("errorMessage"));
    if (error.isValid() && !error.isNull())
        data.errorMessage = error.toString();
    return data;
}

ANZTransactionData ANZTransactionData::error(const QString &message) {
    ANZTransactionData data;
    data.errorMessage = message;
    return data;
}

// Divides by ten to the exponent and rounds to two decimals: 1234 at exponent 3 is 1.234 and gives
// "1.23". An exponent outside 0 to 18 is treated like a missing value.
std::optional<QString> ANZTransactionData::formattedSurcharge() const {
    if (!surchargeAmount || !surchargeExponent || *surchargeExponent < 0 || *surchargeExponent > 18)
        return std::nullopt;
    return QString::number(double(*surchargeAmount) / std::pow(10.0, double(*surchargeExponent)), 'f', 2);
}

// ---- AnzState ----------------------------------------------------------------------------------

AnzState::AnzState(QObject *parent)
    : AnzState(AnzStateDeps{}, parent) {}

AnzState::AnzState(AnzStateDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {
    // Single shot, so that an expired step is reported once and not again every interval.
    m_stepTimer.setSingleShot(true);
}

AnzState::~AnzState() {
    m_stepTimer.stop();
    QObject::disconnect(m_eventSubscription);
}

AnzState *AnzState::create(QQmlEngine *, QJSEngine *) {
    // The root must already exist when QML first asks for the singleton, because it is
    // dereferenced here.
    return AppRoot::qmlInstance(AppRoot::current()->anzState());
}

QString AnzState::transactionMessage() const {
    return m_transactionData ? m_transactionData->errorMessage.value_or(QString()) : QString();
}

QString AnzState::pairingName() const {
    return valueName(m_pairingFlowStatus);
}
QString AnzState::connectionName() const {
    return valueName(m_connectionStatus);
}
QString AnzState::transactionName() const {
    return valueName(m_transactionStatus);
}
QString AnzState::unpairName() const {
    return valueName(m_unpairStatus);
}

// An empty message leaves m_transactionData as it is, so a caller that wants the old result gone
// has to reset it first, as startTransaction does.
void AnzState::setTransaction(ANZTransactionStatus status, QString message) {
    if (!message.isEmpty())
        m_transactionData = ANZTransactionData::error(message);
    m_transactionStatus = status;
    emit changed();
}

// Without a UI the text is dropped silently, which lets the event handlers run unchanged in tests.
void AnzState::toast(const QString &text) {
    if (m_deps.ui)
        m_deps.ui->showToast(text, ToastPosition::Bottom, 3000);
}

void AnzState::loadAnzConfigFromPrefs() {
    loadSettings();
    emit changed();
}

// Does not emit changed() itself; loadAnzConfigFromPrefs does so after calling it. It overwrites
// an address that was typed in but not yet saved.
void AnzState::loadSettings() {
    m_ipAddress =
        m_deps.preferences ? m_deps.preferences->getString(kIpKey).value_or(kDefaultIp) : kDefaultIp;
    m_posId = m_deps.preferences ? m_deps.preferences->getString(kPosKey).value_or(kDefaultPos) : kDefaultPos;
}

void AnzState::saveAnzConfig() {
    if (!m_deps.preferences)
        return;
    // An address that was never loaded or entered is stored as the default, so the key holds a
    // value after each save.
    m_deps.preferences->setString(kIpKey, m_ipAddress.value_or(kDefaultIp));
    m_deps.preferences->setString(kPosKey, m_posId);
}

// Changes the address in memory only. saveAnzConfig must follow, or the next loadSettings, which
// initTerminal also runs, puts the stored address back.
void AnzState::updateAnzEftPosAddress(const QString &text) {
    m_ipAddress = text;
    emit changed();
}

QCoro::Task<> AnzState::initTerminal(UiServices *) {
    // An empty acceptsAnz counts as accepted; only a function that returns false stops the set-up.
    if (m_deps.acceptsAnz && !m_deps.acceptsAnz())
        co_return;
    loadSettings();
    // A logged-in terminal is not initialised again, but the subscription below is still checked,
    // as the plugin may have a different event stream by now.
    if (m_connectionStatus != ANZConnectionStatus::loggedIn)
        payspi::Payspi::init(m_ipAddress, m_posId, QStringLiteral("ANZ"));
    _subscribeTimEvents();
}

QCoro::Task<> AnzState::checkAndAutoPairWithUI(UiServices *ui) {
    if (m_autoPairChecked)
        co_return;
    // Set before the first suspension, so a second call made while the first is still waiting
    // returns at once. It is also set when the store does not accept ANZ, so a later change of
    // that setting does not bring the auto-pair back.
    m_autoPairChecked = true;
    if (m_pairingFlowStatus == ANZPairingFlowStatus::idle && (!m_deps.acceptsAnz || m_deps.acceptsAnz()))
        co_await autoPairWithUIOnStartup(ui);
}

QCoro::Task<> AnzState::autoPairWithUIOnStartup(UiServices *ui) {
    if (m_pairingFlowStatus != ANZPairingFlowStatus::idle)
        co_return;
    // runStep handles its own failure, so the dialog opens whether or not the connect call worked
    // and can show either outcome. Login and activation are not awaited here; they follow from
    // events.
    co_await startConnection();
    if (ui) {
        DialogOptions options;
        options.dismissible = false;
        ui->dialogs().open(QStringLiteral("AnzConnectUI"), {}, options);
    }
}

// Marks the step as running, then makes its call. A call that returns normally does not advance
// the flow; only the matching "...Completed" event does. A call that throws marks the pairing
// failed and asks the terminal where it stands.
QCoro::Task<> AnzState::runStep(ANZPairingFlowStatus step) {
    // The object may be destroyed while the coroutine is suspended, so members may be touched
    // after a co_await only once this pointer has been checked.
    QPointer<AnzState> self(this);
    // Comes before the call so that the step timer also covers the time the call itself takes.
    _updatePairingFlowStatus(step);
    bool failed = false;
    try {
        if (step == ANZPairingFlowStatus::connecting)
            co_await payspi::Payspi::timApiConnect();
        else if (step == ANZPairingFlowStatus::loggingIn)
            co_await payspi::Payspi::timApiLogin();
        else
            co_await payspi::Payspi::timApiActivate();
    } catch (const std::exception &e) {
        qCWarning(lcAnz) << "pairing step" << valueName(step) << "failed:" << e.what();
        // Only noted here, because C++ does not allow co_await inside a catch handler and the
        // status request below needs it.
        failed = true;
    }
    if (!self || !failed)
        co_return;
    _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
    co_await _requestCurrentTerminalStatus();
}

// Entry to the pairing chain. From here connectCompleted leads to startLogin, loginCompleted to
// startActivation, and activateCompleted ends it.
QCoro::Task<> AnzState::startConnection() {
    return runStep(ANZPairingFlowStatus::connecting);
}
QCoro::Task<> AnzState::startLogin() {
    return runStep(ANZPairingFlowStatus::loggingIn);
}
QCoro::Task<> AnzState::startActivation() {
    return runStep(ANZPairingFlowStatus::activating);
}

// First link of the unpair chain; handleTimEvent adds logout and disconnect as their events
// arrive. Success leaves m_unpairStatus alone here, since only a "disposed" event reports the end.
QCoro::Task<> AnzState::startDeactivate() {
    QPointer<AnzState> self(this);
    bool failed = false;
    try {
        co_await payspi::Payspi::timApiDeactivate();
    } catch (const std::exception &e) {
        qCWarning(lcAnz) << "deactivate failed:" << e.what();
        failed = true;
    }
    if (self && failed)
        _updateUnpairStatus(ANZUnpairStatus::failed);
}

QCoro::Task<> AnzState::startTransaction(double amount) {
    QPointer<AnzState> self(this);
    // Refused locally, without a call to the terminal. The caller sees an ordinary failed purchase
    // with a message.
    if (m_connectionStatus != ANZConnectionStatus::loggedIn) {
        setTransaction(ANZTransactionStatus::failed, kNotReady);
        co_return;
    }
    // Clears the previous purchase's result first, because setTransaction without a message would
    // keep it.
    _resetTransactionState();
    // Must precede the charge: _handleTransactionCompleted ignores a result unless the status is
    // processing, so one that arrived during the call would be lost.
    setTransaction(ANZTransactionStatus::processing);
    QString error;
    try {
        // The conversion to int cuts off any fraction of a cent: 1050.9 is charged as 1050.
        co_await payspi::Payspi::timApiCharge(int(amount));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        // An empty string means "no error" below, so an exception without text needs a substitute
        // or the purchase would stay in processing.
        if (error.isEmpty())
            error = QStringLiteral("unknown error");
    }
    if (self && !error.isEmpty())
        setTransaction(ANZTransactionStatus::failed, QStringLiteral("Failed to start transaction: ") + error);
}

// Leaves the purchase status untouched, whether the call works or throws; a running purchase
// changes only through later events. No member is used after the await, so no guard pointer is
// needed.
QCoro::Task<> AnzState::cancelTransaction() {
    try {
        co_await payspi::Payspi::timApiCancel();
    } catch (const std::exception &e) {
        qCWarning(lcAnz) << "cancel failed:" << e.what();
    }
}

// ---- events ------------------------------------------------------------------------------------

void AnzState::_subscribeTimEvents() {
    QObject *stream = payspi::Payspi::eventStream();
    // m_subscribedTo is a QPointer and turns null when the stream is destroyed, so a new stream is
    // recognised even at the same address. Without this check, repeated initTerminal calls would
    // renew the connection each time.
    if (m_subscribedTo == stream)
        return;
    QObject::disconnect(m_eventSubscription);
    m_subscribedTo = stream;
    m_eventSubscription = connect(payspi::Payspi::eventStream(), &payspi::PayspiPlatform::event, this,
                                  &AnzState::handleTimEvent);
}

void AnzState::handleTimEvent(const QVariantMap &event) {
    const QString type = event.value(QStringLiteral("type")).toString();
    // Events of the unpair chain are answered right here: deactivateCompleted starts the logout,
    // logoutCompleted the disconnect. The try keeps an exception of a handler from passing into
    // Qt's signal delivery, which does not support it.
    try {
        if (type == QLatin1String("connectCompleted"))
            _handleConnectCompleted(event);
        else if (type == QLatin1String("loginCompleted"))
            _handleLoginCompleted(event);
        else if (type == QLatin1String("activateCompleted"))
            _handleActivateCompleted(event);
        else if (type == QLatin1String("terminalStatusChanged"))
            _handleTerminalStatusChanged(event);
        else if (type == QLatin1String("transactionCompleted"))
            _handleTransactionCompleted(event);
        else if (type == QLatin1String("deactivateCompleted"))
            detach(payspi::Payspi::timApiLogout(), "ANZ logout");
        else if (type == QLatin1String("logoutCompleted"))
            detach(payspi::Payspi::timApiDisconnect(), "ANZ disconnect");
        else if (type == QLatin1String("disposed"))
            _handleDisposed(event);
        else if (type == QLatin1String("unpairError"))
            _updateUnpairStatus(ANZUnpairStatus::failed);
        else if (type == QLatin1String("error"))
            _handleError(event);
        else
            qCInfo(lcAnz) << "unhandled ANZ event" << type;
    } catch (const std::exception &e) {
        qCWarning(lcAnz) << "ANZ event" << type << "failed:" << e.what();
    }
}

void AnzState::_handleConnectCompleted(const QVariantMap &map) {
    if (!isSuccess(map)) {
        _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
        // The handler is not a coroutine and cannot wait, so the request runs on by itself and
        // corrects the connection status when its answer comes.
        detach(_requestCurrentTerminalStatus(), "ANZ status");
        return;
    }
    // Leaving connecting stops that step's timer; startLogin then starts a fresh one for its own
    // step.
    _updatePairingFlowStatus(ANZPairingFlowStatus::connected);
    detach(startLogin(), "ANZ login");
}

void AnzState::_handleLoginCompleted(const QVariantMap &map) {
    if (!isSuccess(map)) {
        _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
        detach(_requestCurrentTerminalStatus(), "ANZ status");
        return;
    }
    // loggedIn is only a passing state of the pairing: activation starts at once, and the flow
    // rests at activated.
    _updatePairingFlowStatus(ANZPairingFlowStatus::loggedIn);
    detach(startActivation(), "ANZ activation");
}

void AnzState::_handleActivateCompleted(const QVariantMap &map) {
    if (!isSuccess(map)) {
        _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
        detach(_requestCurrentTerminalStatus(), "ANZ status");
        return;
    }
    // End of the chain. activated is not a timed step, so this also stops the timer.
    _updatePairingFlowStatus(ANZPairingFlowStatus::activated);
}

void AnzState::_handleTerminalStatusChanged(const QVariantMap &map) {
    const QVariant value = map.value(QStringLiteral("connectionStatus"));
    if (!value.isValid() || value.isNull())
        return;
    const QString status = value.toString();
    // Only a pairing at rest falls back to idle on a disconnect or logout. While a step runs, or
    // between two steps, such a report updates the connection status but must not break off the
    // chain.
    const bool resting = m_pairingFlowStatus == ANZPairingFlowStatus::activated ||
                         m_pairingFlowStatus == ANZPairingFlowStatus::failed ||
                         m_pairingFlowStatus == ANZPairingFlowStatus::idle;
    if (status == QLatin1String("DISCONNECTED") || status == QLatin1String("LOGGED_OUT")) {
        _updateConnectionStatus(status == QLatin1String("DISCONNECTED") ? ANZConnectionStatus::disconnected
                                                                        : ANZConnectionStatus::loggedOut);
        if (resting)
            _updatePairingFlowStatus(ANZPairingFlowStatus::idle);
    } else if (status == QLatin1String("LOGGED_IN")) {
        _updateConnectionStatus(ANZConnectionStatus::loggedIn);
    } else {
        qCInfo(lcAnz) << "unknown ANZ connection status" << status;
        // Returns before the unpair status is touched, so an unknown value changes nothing at all.
        return;
    }
    // A fresh known status makes the outcome of an earlier unpair out of date, be it disposed or
    // failed.
    _updateUnpairStatus(ANZUnpairStatus::idle);
}

void AnzState::_handleTransactionCompleted(const QVariantMap &map) {
    // An approval that no running purchase waits for (late, repeated or from another till)
    // must not complete whatever purchase comes next.
    if (m_transactionStatus != ANZTransactionStatus::processing) {
        qCWarning(lcAnz) << "ANZ approval ignored outside a purchase; status"
                         << valueName(m_transactionStatus);
        return;
    }
    try {
        // Parsed into a local first, so that a throw leaves no half-read result in
        // m_transactionData.
        ANZTransactionData data = ANZTransactionData::fromMap(map);
        // An absent and an empty errorMessage both mean completed; only a non-empty one marks the
        // purchase failed.
        const bool failed = !data.errorMessage.value_or(QString()).isEmpty();
        m_transactionData = std::move(data);
        m_transactionStatus = failed ? ANZTransactionStatus::failed : ANZTransactionStatus::completed;
    } catch (const std::exception &e) {
        // A malformed event still ends the purchase instead of leaving it in processing. An amount
        // sent as text, for example, gives "Error parsing transaction data: amountInCents is not
        // an integer".
        m_transactionData = ANZTransactionData::error(QStringLiteral("Error parsing transaction data: ") +
                                                      QString::fromUtf8(e.what()));
        m_transactionStatus = ANZTransactionStatus::failed;
    }
    emit changed();
}

void AnzState::_handleDisposed(const QVariantMap &map) {
    if (isSuccess(map)) {
        // Set directly, without its own signal, because the connection update in the next line
        // emits changed() for both.
        m_unpairStatus = ANZUnpairStatus::disposed;
        _updateConnectionStatus(ANZConnectionStatus::disconnected);
        if (m_pairingFlowStatus == ANZPairingFlowStatus::activated ||
            m_pairingFlowStatus == ANZPairingFlowStatus::failed ||
            m_pairingFlowStatus == ANZPairingFlowStatus::idle)
            _updatePairingFlowStatus(ANZPairingFlowStatus::idle);
        m_transactionData.reset();
    } else {
        m_unpairStatus = ANZUnpairStatus::failed;
        // A failed disposal says nothing about the connection, so the terminal is asked for it.
        detach(_requestCurrentTerminalStatus(), "ANZ status");
    }
    emit changed();
}

// Sorts an error by its code, or by its message when there is no code. The groups are not
// exclusive: one event can reset the state for a lost connection and also fail the running
// purchase.
void AnzState::_handleError(const QVariantMap &map) {
    const QString source = map.value(QStringLiteral("source")).toString();
    const QString message = map.value(QStringLiteral("message"), QStringLiteral("Unknown error")).toString();
    const QString resultCode = map.value(QStringLiteral("resultCode")).toString();
    const QString localized = map.value(QStringLiteral("localizedMessage")).toString();
    qCDebug(lcAnz) << "[ANZState] Handling error event: " << map;
    qCDebug(lcAnz).noquote() << "[ANZState] Localized error message: " + localized;
    static const QStringList communication{
        QStringLiteral("API_CONNECT_FAIL_SERVER"), QStringLiteral("API_CONNECT_FAIL_TERMINAL"),
        QStringLiteral("API_CONNECTION_LOST_SERVER"), QStringLiteral("API_CONNECTION_LOST_TERMINAL"),
        QStringLiteral("TIM_COMMUNICATION_FAILURE")};
    // Read before the communication reset, which sets the purchase idle.
    const bool purchaseRunning = m_transactionStatus == ANZTransactionStatus::processing;
    if (matches(message, resultCode, communication)) {
        // Stays set through the reset below. A login or the next accepted startTransaction clears
        // it.
        m_hasCommunicationError = true;
        _resetStatusForCommunicationError(message);
    }
    if (matches(message, resultCode, {QStringLiteral("REQUEST_PENDING")}) ||
        matches(message, resultCode, {QStringLiteral("BUSY_MAINTENANCE")}))
        toast(localized + QStringLiteral("\uFF0Cplease check terminal."));
    // A failure that no running purchase waits for (late, repeated) must not undo an approval.
    if (source == QLatin1String("transactionCompleted") && !purchaseRunning)
        qCWarning(lcAnz) << "ANZ purchase failure ignored outside a purchase";
    else if (source == QLatin1String("transactionCompleted")) {
        // After a communication reset this puts the purchase from idle to failed and restores the
        // message the reset dropped. For example, TIM_COMMUNICATION_FAILURE with source
        // transactionCompleted during a purchase ends as failed, whereas the same code from
        // another source leaves it idle.
        m_transactionData = ANZTransactionData::error(message);
        m_transactionStatus = ANZTransactionStatus::failed;
        emit changed();
    }
    // Reached by every error, in addition to any toast shown above.
    toast(localized);
}

void AnzState::_resetStatusForCommunicationError(const QString &message) {
    // Goes through the update method because that also stops a running step timer; otherwise its
    // timeout would follow with a second failure toast.
    _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
    m_connectionStatus = ANZConnectionStatus::disconnected;
    m_transactionStatus = ANZTransactionStatus::idle;
    m_unpairStatus = ANZUnpairStatus::idle;
    m_transactionData.reset();
    toast(message.isEmpty() ? QStringLiteral("Connection lost, please reconnect")
                            : QStringLiteral("Communication error: ") + message);
    // Disconnected is only an assumption until this answer arrives, and the answer may replace it
    // with logged in or logged out.
    detach(_requestCurrentTerminalStatus(), "ANZ status");
    emit changed();
}

// Emits nothing. startTransaction calls setTransaction right afterwards, so the views get one
// signal and never see the idle in between.
void AnzState::_resetTransactionState() {
    m_transactionStatus = ANZTransactionStatus::idle;
    m_transactionData.reset();
    m_hasCommunicationError = false;
}

// Asks for the real state after a failure. An answer changes only the connection status, so a
// failed pairing stays visible; an exception or an empty result sets the pairing to idle and the
// connection to disconnected.
QCoro::Task<> AnzState::_requestCurrentTerminalStatus() {
    QPointer<AnzState> self(this);
    std::optional<QString> text;
    try {
        text = co_await payspi::Payspi::getTerminalStatus();
    } catch (const std::exception &e) {
        qCWarning(lcAnz) << "terminal status request failed:" << e.what();
    }
    if (!self)
        co_return;
    if (!text) {
        _updatePairingFlowStatus(ANZPairingFlowStatus::idle);
        _updateConnectionStatus(ANZConnectionStatus::disconnected);
        co_return;
    }
    _updateStatusFromTerminalResponse(*text);
}

void AnzState::_updateStatusFromTerminalResponse(const QString &text) {
    // Takes the value up to the next comma or white space: "connectionStatus=LOGGED_IN, x=1" gives
    // "LOGGED_IN". Without a match the capture is empty and ends up as disconnected.
    static const QRegularExpression pattern(QStringLiteral("connectionStatus=([^,\\s]+)"));
    const QString value = pattern.match(text).captured(1).toUpper();
    if (value == QLatin1String("LOGGED_IN"))
        _updateConnectionStatus(ANZConnectionStatus::loggedIn);
    else if (value == QLatin1String("LOGGED_OUT"))
        _updateConnectionStatus(ANZConnectionStatus::loggedOut);
    else
        _updateConnectionStatus(ANZConnectionStatus::disconnected);
}

void AnzState::_updateConnectionStatus(ANZConnectionStatus status) {
    m_connectionStatus = status;
    // Only a login proves that communication works again; the other two values leave the flag as
    // it was.
    if (status == ANZConnectionStatus::loggedIn)
        m_hasCommunicationError = false;
    emit changed();
}

void AnzState::_updatePairingFlowStatus(ANZPairingFlowStatus status) {
    // A repeated status returns before the timer is touched, so starting the same step twice does
    // not extend its limit.
    if (status == m_pairingFlowStatus)
        return;
    qCInfo(lcAnz) << "pairing" << valueName(m_pairingFlowStatus) << "->" << valueName(status);
    m_pairingFlowStatus = status;
    // Every change of the pairing status passes here, which keeps the timer in line with it:
    // running during the three active steps, stopped otherwise.
    _handlePairingStepTimeout(status);
    emit changed();
}

void AnzState::_updateUnpairStatus(ANZUnpairStatus status) {
    m_unpairStatus = status;
    emit changed();
}

void AnzState::_handlePairingStepTimeout(ANZPairingFlowStatus status) {
    m_stepTimer.stop();
    // Removes the previous step's handler. Without this each step would add another one, and a
    // single timeout would report earlier steps too.
    QObject::disconnect(&m_stepTimer, &QTimer::timeout, this, nullptr);
    if (status != ANZPairingFlowStatus::connecting && status != ANZPairingFlowStatus::loggingIn &&
        status != ANZPairingFlowStatus::activating)
        return;
    connect(&m_stepTimer, &QTimer::timeout, this, [this, status] {
        // This comes back into _handlePairingStepTimeout and disconnects the running handler. Qt
        // holds the functor until the call returns, so the captured status can still be read for
        // the toast, which names the step and not "failed".
        _updatePairingFlowStatus(ANZPairingFlowStatus::failed);
        toast(QStringLiteral("Pairing step timeout: ") + valueName(status) + QStringLiteral(" exceeded ") +
              QString::number(kStepLimitSeconds) + QStringLiteral(" seconds"));
    });
    // In milliseconds: 60 x 1000 x 1.0 = 60000 normally, 600 with a timeScale of 0.01. The toast
    // names the unscaled 60 in both cases.
    m_stepTimer.start(int(kStepLimitSeconds * 1000 * m_deps.timeScale));
}

// ---- display -----------------------------------------------------------------------------------

QString AnzState::getStatusText(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<ANZPairingFlowStatus>()) {
        switch (value.value<ANZPairingFlowStatus>()) {
        case ANZPairingFlowStatus::idle:
            return QStringLiteral("Idle");
        case ANZPairingFlowStatus::connecting:
            return QStringLiteral("Connecting");
        case ANZPairingFlowStatus::loggingIn:
            return QStringLiteral("Logging In");
        case ANZPairingFlowStatus::activating:
            return QStringLiteral("Activating");
        case ANZPairingFlowStatus::failed:
            return QStringLiteral("Failed");
        case ANZPairingFlowStatus::connected:
            return QStringLiteral("Connected");
        case ANZPairingFlowStatus::loggedIn:
            return QStringLiteral("Logged In");
        case ANZPairingFlowStatus::activated:
            return QStringLiteral("Activated");
        }
    }
    if (value.metaType() == QMetaType::fromType<ANZUnpairStatus>()) {
        switch (value.value<ANZUnpairStatus>()) {
        case ANZUnpairStatus::failed:
            return QStringLiteral("Unpair Failed");
        case ANZUnpairStatus::idle:
            // Empty on purpose of display: with no unpair under way there is nothing to show,
            // unlike the "Idle" of the other tables.
            return QString();
        case ANZUnpairStatus::disposed:
            return QStringLiteral("Disposed");
        }
    }
    if (value.metaType() == QMetaType::fromType<ANZTransactionStatus>()) {
        switch (value.value<ANZTransactionStatus>()) {
        case ANZTransactionStatus::idle:
            return QStringLiteral("Idle");
        case ANZTransactionStatus::processing:
            return QStringLiteral("Processing...");
        case ANZTransactionStatus::completed:
            return QStringLiteral("Completed");
        case ANZTransactionStatus::failed:
            return QStringLiteral("Failed");
        }
    }
    if (value.metaType() == QMetaType::fromType<ANZConnectionStatus>()) {
        switch (value.value<ANZConnectionStatus>()) {
        case ANZConnectionStatus::disconnected:
            return QStringLiteral("Disconnected");
        case ANZConnectionStatus::loggedIn:
            return QStringLiteral("Logged In");
        case ANZConnectionStatus::loggedOut:
            return QStringLiteral("Logged Out");
        }
    }
    return QStringLiteral("Unknown");
}

// Works like getStatusText but has no table for the purchase status, which therefore gets the
// final grey.
QString AnzState::getStatusColor(const QVariant &value) {
    const QString grey = QStringLiteral("grey"), orange = QStringLiteral("orange"),
                  red = QStringLiteral("red"), blue = QStringLiteral("blue"), green = QStringLiteral("green");
    if (value.metaType() == QMetaType::fromType<ANZPairingFlowStatus>()) {
        switch (value.value<ANZPairingFlowStatus>()) {
        case ANZPairingFlowStatus::idle:
            return grey;
        case ANZPairingFlowStatus::connecting:
        case ANZPairingFlowStatus::loggingIn:
        case ANZPairingFlowStatus::activating:
            return orange;
        case ANZPairingFlowStatus::failed:
            return red;
        case ANZPairingFlowStatus::connected:
        case ANZPairingFlowStatus::loggedIn:
            // Blue marks progress that is not complete: a logged-in pairing still awaits
            // activation. The connection table below shows its own loggedIn in green.
            return blue;
        case ANZPairingFlowStatus::activated:
            return green;
        }
    }
    if (value.metaType() == QMetaType::fromType<ANZUnpairStatus>()) {
        switch (value.value<ANZUnpairStatus>()) {
        case ANZUnpairStatus::failed:
            return red;
        case ANZUnpairStatus::idle:
            return grey;
        case ANZUnpairStatus::disposed:
            return green;
        }
    }
    if (value.metaType() == QMetaType::fromType<ANZConnectionStatus>()) {
        switch (value.value<ANZConnectionStatus>()) {
        case ANZConnectionStatus::disconnected:
            return red;
        case ANZConnectionStatus::loggedIn:
            return green;
        case ANZConnectionStatus::loggedOut:
            return orange;
        }
    }
    return grey;
}
