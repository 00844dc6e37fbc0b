/*
 * Keeps the card terminal's settings, pairing and running purchase in one object and drives the
 * terminal through static Payspi calls. `init()` loads the settings from storage into members;
 * `save()` sends them to the transport and writes them back. Events come the other way: the
 * handler registered in `init()` passes them to `subscribeSpiEvents()`, which picks a handler that
 * updates members and emits `changed()`. `init()` has to come before `save()` and `pair()`, which
 * throw while the settings are unset. A purchase must be recorded by `startPurchase()` before its
 * events count.
 */
#include "SpiState.h"

#include "AnzState.h"
#include "AppRoot.h"
#include "payspi/client/Payspi.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"
#include "utils/ui/UiServices.h"

#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QUuid>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcSpi, "vornex.spi")

using namespace payspi;

namespace {
// These are the keys under which installed kiosks have their settings saved. Renaming one makes
// `init()` miss the saved value and fall back to its default.
const QString kPosId = QStringLiteral("posId");
const QString kSerialNumber = QStringLiteral("serialNumber");
const QString kEftPosAddress = QStringLiteral("eftPosAddress");
const QString kTerminal = QStringLiteral("terminal");
const QString kSpiType = QStringLiteral("spiType");
const QString kMerchantId = QStringLiteral("merchantId");
const QString kUsername = QStringLiteral("username");
const QString kTenant = QStringLiteral("tenant");

// A parse error gives a null document, so broken text and valid JSON of another kind, such as an
// array, both end in the throw. Call it inside a try block, as `init()` does.
QVariantMap jsonMap(const QString &text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        throw PayspiParseError(QStringLiteral("stored value is not a JSON object"));
    return doc.object().toVariantMap();
}

QString jsonText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A fresh POS id: 15 characters of a dash-free UUID, its first character dropped.
QString newPosId() {
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
    // A UUID without dashes has 32 digits, so the cut applies: "a1b2c3d4e5f60718..." becomes
    // "1b2c3d4e5f60718".
    if (id.size() > 16)
        id = id.mid(1, 15);
    return id;
}
} // namespace

// With empty dependencies, reads from storage find nothing and writes do nothing.
SpiState::SpiState(QObject *parent)
    : SpiState(SpiStateDeps{}, parent) {}

SpiState::SpiState(SpiStateDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {}

SpiState::~SpiState() = default;

SpiState *SpiState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->spiState());
}

// Unlike a status event in `handleStatus()`, setting UNPAIRED here leaves the pairing secrets in
// place.
void SpiState::setStatus(SpiStatus status) {
    m_status = status;
    emit changed();
}

// The special case arises after `init()` has loaded stored secrets but no status event has come
// yet, as `m_status` starts as UNPAIRED.
QString SpiState::pairedStatusKey() const {
    if (m_status == SpiStatus::UNPAIRED && m_secrets)
        return QStringLiteral("PAIRED_DISCONNECTED");
    return statusName();
}

// The order of the tests decides. A finished flow is "end" even if its code is still set, and
// "checkPos" wins when both sides are awaited. If a check is awaited but the code is missing or
// empty, the result is "" even when there is a message.
QString SpiState::pairingSection() const {
    if (!m_pairingFlowState)
        return QStringLiteral("connecting");
    const PairingFlowState &p = *m_pairingFlowState;
    const bool hasCode = !p.confirmationCode.value_or(QString()).isEmpty();
    if (p.finished)
        return QStringLiteral("end");
    if (p.awaitingCheckFromPos && hasCode)
        return QStringLiteral("checkPos");
    if (p.awaitingCheckFromEftpos && hasCode)
        return QStringLiteral("checkEftpos");
    if (!p.awaitingCheckFromEftpos && !p.awaitingCheckFromPos && !p.message.value_or(QString()).isEmpty())
        return QStringLiteral("progress");
    return {};
}

QString SpiState::pairingMessage() const {
    return m_pairingFlowState ? m_pairingFlowState->message.value_or(QString()) : QString();
}

QString SpiState::confirmationCode() const {
    return m_pairingFlowState ? m_pairingFlowState->confirmationCode.value_or(QString()) : QString();
}

QVariantList SpiState::tenantsListVariant() const {
    QVariantList list;
    for (const Tenant &t : m_tenantsList.value_or(QList<Tenant>{}))
        list.append(QVariantMap{{QStringLiteral("code"), t.code}, {QStringLiteral("name"), t.name}});
    return list;
}

// ---- storage -----------------------------------------------------------------------------------

std::optional<QString> SpiState::stored(const QString &key) const {
    // Without a preference store, each key reads as never written, so callers fall back to their
    // defaults.
    return m_deps.preferences ? m_deps.preferences->getString(key) : std::nullopt;
}

void SpiState::store(const QString &key, const QString &value) {
    if (m_deps.preferences)
        m_deps.preferences->setString(key, value);
}

void SpiState::removeStored(const QString &key) {
    if (m_deps.preferences)
        m_deps.preferences->remove(key);
}

// Having no secrets in memory does not erase the stored copy; `removeSecrets()` does that.
void SpiState::storeSecrets() {
    if (m_deps.secrets && m_secrets)
        m_deps.secrets->set(kSecretsKey, jsonText(m_secrets->toJSON()));
}

void SpiState::removeSecrets() {
    if (m_deps.secrets)
        m_deps.secrets->remove(kSecretsKey);
    // An older build may have left them among the preferences.
    removeStored(kSecretsKey);
    removeStored(kTenant);
}

// ---- operations --------------------------------------------------------------------------------

QCoro::Task<> SpiState::init(std::optional<QString> type) {
    // Guards the event handler below, which can be called after this object is gone.
    QPointer<SpiState> self(this);
    // A given type means switching provider by hand: the serial number in memory is then kept
    // instead of reloaded, and the automatic Thumbzup pairing at the end is skipped.
    const bool typeGiven = type.has_value();
    m_type = typeGiven ? type : stored(kSpiType);
    m_posId = stored(kPosId);
    // The new id lives only in memory until `persistentStoreData()` writes it; if that does not
    // happen, the next start makes another.
    if (!m_posId)
        m_posId = newPosId();
    if (!typeGiven)
        m_serialNumber = stored(kSerialNumber).value_or(QStringLiteral("000-000-000"));
    m_eftPosAddress = stored(kEftPosAddress).value_or(QStringLiteral("192.168.1.99"));
    if (const std::optional<QString> text =
            m_deps.secrets ? m_deps.secrets->get(kSecretsKey) : std::nullopt) {
        // Unreadable secrets are logged and `m_secrets` keeps its earlier value, so one bad entry
        // does not stop the other settings from loading.
        try {
            m_secrets = Secrets::fromMap(jsonMap(*text));
        } catch (const std::exception &e) {
            qCWarning(lcSpi) << "stored terminal secrets unreadable:" << e.what();
        }
    }
    // Set before the stored value is parsed, so a missing or unreadable entry leaves this default.
    m_terminal = Terminal{TerminalModel::VX690, true};
    if (const std::optional<QString> text = stored(kTerminal)) {
        try {
            m_terminal = Terminal::fromMap(jsonMap(*text));
        } catch (const std::exception &e) {
            qCWarning(lcSpi) << "stored terminal unreadable:" << e.what();
        }
    }
    // Cleared before the options are filled, so `tenantCode()` is empty below. The code reaches
    // the transport later, through `updateTenant()`.
    m_tenant.reset();
    m_merchantId = stored(kMerchantId).value_or(QString());
    if (const std::optional<QString> name = stored(kUsername))
        m_username = *name;
    // Emitted ahead of the early returns, so QML sees the loaded settings even for providers that
    // set up no Payspi transport here.
    emit changed();

    if (!m_type || *m_type == QLatin1String("WINDCAVE"))
        co_return;
    if (*m_type == QLatin1String("ANZ")) {
        if (AnzState *anz = m_deps.anz ? m_deps.anz() : nullptr)
            co_await anz->initTerminal(m_element);
        co_return;
    }
    PayspiInitOptions options;
    options.serialNumber = m_serialNumber.value_or(QString());
    options.apiKey = m_deps.apiKey ? m_deps.apiKey() : QString();
    options.tenantCode = tenantCode();
    options.appKey = m_deps.thumbzup.appKey;
    options.merchantId = merchantIdText();
    options.username = m_username;
    // The same `secrets` option carries different things: the pairing secrets for MX51, if there
    // are any, and the Thumbzup keys for the remaining types.
    if (*m_type == QLatin1String("MX51")) {
        if (m_secrets)
            options.secrets = m_secrets->toJSON().toVariantMap();
    } else {
        options.secrets = QVariantMap{{QStringLiteral("accessKey"), m_deps.thumbzup.accessKey},
                                      {QStringLiteral("secretKey"), m_deps.thumbzup.secretKey}};
    }
    Payspi::init(m_eftPosAddress, m_posId, *m_type, options);
    // Registered before `start()`, so an event raised while starting already has a handler.
    Payspi::handleMethodCall([self](const QString &method, const QVariant &argument) {
        return self ? self->subscribeSpiEvents(method, argument) : QVariant();
    });
    Payspi::start();
    Payspi::setPromptForCustomerCopyOnEftpos(false);
    Payspi::setSignatureFlowOnEftpos(false);
    // The default serial number and username are not empty, so on a fresh installation it is the
    // missing merchant id that holds pairing back. This calls the transport directly, without the
    // saving and the toast of `pair()`.
    if (*m_type == QLatin1String("THUMBZUP") && !typeGiven && !merchantIdText().isEmpty() &&
        !m_username.isEmpty() && !serialNumber().isEmpty())
        Payspi::pair();
}

QCoro::Task<> SpiState::startUp(UiServices *ui) {
    QPointer<SpiState> self(this);
    // Set before `init()`, which passes it on to the ANZ terminal.
    m_element = ui;
    const std::optional<QString> type = stored(kSpiType);
    // Returns with the settings still unloaded on a fresh object, so `save()` and `pair()` throw
    // until an `init()` has run.
    if (type == QStringLiteral("LINKLYCLOUD"))
        co_return;
    co_await init();
    // The ANZ start-up inside `init()` can suspend, and this object may be destroyed meanwhile.
    if (!self)
        co_return;
    if (m_type == QStringLiteral("ANZ")) {
        if (AnzState *anz = m_deps.anz ? m_deps.anz() : nullptr)
            co_await anz->checkAndAutoPairWithUI(ui);
        co_return;
    }
    // Thumbzup pairs from init when its settings are complete; the others have no start-up pairing.
    if (m_type == QStringLiteral("MX51") || m_type == QStringLiteral("LINKLY"))
        co_await pair();
}

QCoro::Task<> SpiState::save() {
    if (m_type == QStringLiteral("ANZ")) {
        Payspi::init(m_eftPosAddress, m_posId, QStringLiteral("ANZ"));
    } else {
        // Only unset values throw. An empty one passes and its setter is skipped, as with the
        // serial number after `clearSerialNumber()`.
        if (!m_posId || !m_serialNumber || !m_eftPosAddress)
            throw std::logic_error("the card-terminal settings are not loaded");
        if (!m_posId->isEmpty())
            Payspi::setPosId(*m_posId);
        if (!m_serialNumber->isEmpty())
            Payspi::setSerialNumber(*m_serialNumber);
        if (!m_eftPosAddress->isEmpty())
            Payspi::setEftposAddress(*m_eftPosAddress);
        Payspi::setPromptForCustomerCopyOnEftpos(false);
        Payspi::setSignatureFlowOnEftpos(false);
        Payspi::setAppKey(m_deps.thumbzup.appKey);
        Payspi::setMerchantId(merchantIdText());
        Payspi::setUsername(m_username);
        Payspi::setSecrets(QVariantMap{{QStringLiteral("accessKey"), m_deps.thumbzup.accessKey},
                                       {QStringLiteral("secretKey"), m_deps.thumbzup.secretKey}});
    }
    persistentStoreData();
    qCInfo(lcSpi) << "Save Success.";
    if (m_deps.ui)
        m_deps.ui->showToast(QStringLiteral("Save Success"), ToastPosition::Bottom);
    co_return;
}

// If `save()` throws, the await rethrows it and no pairing is requested.
QCoro::Task<> SpiState::pair() {
    co_await save();
    Payspi::pair();
}

// `m_status` is left alone here; it changes when the terminal reports its new status.
QCoro::Task<> SpiState::unpair() {
    Payspi::unpair();
    m_secrets.reset();
    m_tenant.reset();
    emit changed();
    removeSecrets();
    co_return;
}

// For an unpairing the terminal itself reports, so nothing is sent back to it. The tenant in
// memory stays, unlike in `unpair()`.
void SpiState::terminalUnpair() {
    m_secrets.reset();
    emit changed();
    removeSecrets();
}

void SpiState::disposeSpi() {
    Payspi::dispose();
}

void SpiState::clearSerialNumber() {
    // Empty rather than unset, because `save()` and `persistentStoreData()` throw on an unset
    // serial number.
    m_serialNumber = QString();
    removeStored(kSerialNumber);
    emit changed();
}

void SpiState::updateSpiType(std::optional<QString> type) {
    m_type = std::move(type);
    // Once the settings are loaded, this also writes unsaved edits, such as a new address. Before
    // that the full write would throw, so only the type's own key is touched.
    if (m_posId && m_serialNumber && m_eftPosAddress)
        persistentStoreData();
    else if (m_type)
        store(kSpiType, *m_type);
    else
        removeStored(kSpiType);
    emit changed();
}

void SpiState::updateUsername(const QString &text) {
    m_username = text;
    emit changed();
}

void SpiState::updateMerchantId(const QString &text) {
    m_merchantId = text;
    emit changed();
}

void SpiState::setEftPosAddress(const QString &address) {
    m_eftPosAddress = address;
    emit changed();
}

void SpiState::setSerialNumber(const QString &serialNumber) {
    m_serialNumber = serialNumber;
    emit changed();
}

void SpiState::persistentStoreData() {
    // Checked before the first write, so a throw leaves the stored settings as they were.
    if (!m_posId || !m_serialNumber || !m_eftPosAddress)
        throw std::logic_error("the card-terminal settings are not loaded");
    store(kPosId, *m_posId);
    store(kSerialNumber, *m_serialNumber);
    store(kEftPosAddress, *m_eftPosAddress);
    storeSecrets();
    store(kTerminal, jsonText(m_terminal.toJSON()));
    if (m_type)
        store(kSpiType, *m_type);
    else
        removeStored(kSpiType);
    store(kMerchantId, merchantIdText());
    store(kUsername, m_username);
}

QCoro::Task<> SpiState::refreshTenantsList() {
    QPointer<SpiState> self(this);
    const QString key = m_deps.apiKey ? m_deps.apiKey() : QString();
    QList<Tenant> list = co_await Payspi::getTenantsList(key);
    if (!self)
        co_return;
    m_tenantsList = std::move(list);
    emit changed();
}

// Needs the tenants list loaded first: a code not found there still goes to the transport but
// leaves `m_tenant` empty.
void SpiState::updateTenant(const QString &code) {
    if (code.isEmpty())
        return;
    m_tenant = getTenantFromCode(code);
    Payspi::setTenantCode(code);
    emit changed();
}

std::optional<Tenant> SpiState::getTenantFromCode(const QString &code) const {
    for (const Tenant &t : m_tenantsList.value_or(QList<Tenant>{})) {
        if (t.code == code)
            return t;
    }
    return std::nullopt;
}

void SpiState::cancelPair() {
    Payspi::pairingCancel();
}

void SpiState::confirmPairingCode() {
    Payspi::pairingConfirmCode();
}

QString SpiState::dollarsText(qint64 cents) {
    QString text = QString::number(double(cents) / 100.0, 'g', QLocale::FloatingPointShortest);
    // 1299 cents gives "12.99" and stays; 1000 gives "10" and becomes "10.0". A form with an
    // exponent is left alone, since a suffix would spoil the number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<> SpiState::startPurchase(QString line, QString posRefId, qint64 amount) {
    m_txFlowState.reset();
    // Recorded before the request goes out, so an event raised during the call is already
    // accepted. Without clearing the finished flag, the events of a second purchase would be
    // dropped.
    m_runningPosRefId = posRefId;
    m_runningFinished = false;
    qCInfo(lcSpi).noquote() << line + posRefId + QStringLiteral(": $") + dollarsText(amount);
    Payspi::initiatePurchaseTx(posRefId, int(amount));
    co_return;
}

QCoro::Task<> SpiState::initiatePurchaseTx(QString posRefId, qint64 amount) {
    return startPurchase(QStringLiteral("Init EFTPOS transaction "), std::move(posRefId), amount);
}

QCoro::Task<> SpiState::retryTransaction(QString posRefId, qint64 amount) {
    co_await startPurchase(QStringLiteral("Retry EFTPOS transaction "), std::move(posRefId), amount);
    // Tells QML that the result of the failed attempt has been cleared.
    emit changed();
}

// The empty reference makes `belongsToRunningPurchase()` reject whatever the terminal still
// reports. The terminal itself is not told.
void SpiState::resetTransaction() {
    m_txFlowState.reset();
    m_runningPosRefId.clear();
    m_runningFinished = false;
    m_element = nullptr;
    emit changed();
}

void SpiState::startSave() {
    detach(save(), "save card-terminal settings");
}
void SpiState::startPair() {
    detach(pair(), "pair card terminal");
}
void SpiState::startUnpair() {
    detach(unpair(), "unpair card terminal");
}
void SpiState::startRefreshTenantsList() {
    detach(refreshTenantsList(), "refresh payment providers");
}

// ---- events ------------------------------------------------------------------------------------

QVariant SpiState::subscribeSpiEvents(const QString &method, const QVariant &argument) {
    const std::optional<SpiMethodCallEvents> event = enumFromName<SpiMethodCallEvents>(method);
    if (!event)
        return {};
    try {
        switch (*event) {
        case SpiMethodCallEvents::statusChanged:
            handleStatus(argument);
            break;
        case SpiMethodCallEvents::pairingFlowStateChanged:
            handlePairing(argument);
            break;
        case SpiMethodCallEvents::secretsChanged:
            handleSecrets(argument);
            break;
        case SpiMethodCallEvents::txFlowStateChanged:
            // `handleTx()` is a coroutine, so what it throws is kept in its task and doesn't reach
            // the catch below.
            detach(handleTx(argument), "card transaction event");
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcSpi) << "card-terminal event" << method << "dropped:" << e.what();
    }
    return {};
}

void SpiState::handleStatus(const QVariant &argument) {
    if (argument.typeId() != QMetaType::QString)
        throw PayspiParseError(QStringLiteral("status is not a text"));
    const std::optional<SpiStatus> status = enumFromName<SpiStatus>(argument.toString());
    if (!status) {
        // A status this build does not know says nothing about the pairing: keep everything.
        qCWarning(lcSpi) << "unknown terminal status ignored:" << argument.toString();
        return;
    }
    m_status = *status;
    // Erases the secrets from memory and storage, so the kiosk has to be paired again.
    if (m_status == SpiStatus::UNPAIRED)
        terminalUnpair();
    emit changed();
}

// The finished state is kept, so `pairingSection()` stays "end" until the next pairing event.
void SpiState::handlePairing(const QVariant &argument) {
    m_pairingFlowState = PairingFlowState::fromMap(argument.toMap());
    emit changed();
    if (m_pairingFlowState->finished)
        Payspi::ackFlowEndedAndBackToIdle();
}

void SpiState::handleSecrets(const QVariant &argument) {
    m_secrets = Secrets::fromMap(argument.toMap());
    emit changed();
    // Writes what `m_secrets` holds, so it has to follow the assignment.
    storeSecrets();
}

QCoro::Task<> SpiState::handleTx(QVariant argument) {
    QPointer<SpiState> self(this);
    if (argument.typeId() != QMetaType::QVariantMap)
        throw PayspiParseError(QStringLiteral("transaction state is not a map"));
    TransactionFlowState state = TransactionFlowState::fromMap(argument.toMap());
    if (!belongsToRunningPurchase(state))
        co_return;
    // The purchase ends once: a repeated or late result changes nothing.
    m_runningFinished = state.finished;
    // The finished flag is already set here, so a further event raised by the signal or the
    // acknowledgement below is dropped.
    m_txFlowState = state;
    emit changed();
    if (state.awaitingSignatureCheck) {
        if (!state.signatureRequiredMessage || !state.signatureRequiredMessage->receiptToSign)
            throw PayspiParseError(QStringLiteral("signature request without a receipt"));
        const QString receipt = *state.signatureRequiredMessage->receiptToSign;
        qCDebug(lcSpi).noquote() << "receipt to sign:" << receipt;
        // Detached, so handling the event does not wait for the printer.
        detach(printReceipt(receipt), "print receipt to sign");
    }
    if (state.finished) {
        // Comes before the check that may throw, so a result without data is still acknowledged.
        Payspi::ackFlowEndedAndBackToIdle();
        if (!state.response || !state.response->data)
            throw PayspiParseError(QStringLiteral("finished transaction without response data"));
        const std::optional<QString> merchant = state.response->merchantReceipt();
        // A purchase's merchant receipt is not printed here, only that of a refund or settlement.
        const bool printable =
            state.type == SpiTransactionType::REFUND || state.type == SpiTransactionType::SETTLE;
        if (merchant && state.response->hostResponseCode() != QStringLiteral("001") && printable) {
            qCDebug(lcSpi).noquote() << "merchant receipt:" << *merchant;
            co_await printReceipt(*merchant);
            if (!self)
                co_return;
        }
        if (state.success == QStringLiteral("SUCCESS"))
            qCInfo(lcSpi) << "Transaction Success.";
    }
}

// Having a running, unfinished purchase is tested first, so it binds Thumbzup too. For the others
// the reference must also match: while "A-2" runs, an event for "A-1" is dropped.
bool SpiState::belongsToRunningPurchase(const TransactionFlowState &state) const {
    if (m_runningPosRefId.isEmpty() || m_runningFinished) {
        qCWarning(lcSpi).noquote() << "event of transaction" << state.posRefId
                                   << (m_runningPosRefId.isEmpty() ? "ignored; none runs"
                                                                   : "ignored; the purchase has ended");
        return false;
    }
    // The Thumbzup terminal names an answered sale by its own transaction id; that transport
    // reports only the sale it runs.
    if (m_type == QStringLiteral("THUMBZUP"))
        return true;
    if (state.posRefId != m_runningPosRefId) {
        qCWarning(lcSpi).noquote() << "event of transaction" << state.posRefId << "ignored; running"
                                   << m_runningPosRefId;
        return false;
    }
    return true;
}

// Completes at once when no print function was given.
QCoro::Task<> SpiState::printReceipt(QString receipt) {
    if (m_deps.printReceipt)
        co_await m_deps.printReceipt(std::move(receipt));
}
