/*
 * Runs card purchases on a Linkly Cloud PIN pad. Pairing yields a secret, the secret yields a
 * token, and checkToken() puts that token on the client before requests go out.
 * preparePurchaseTxn() sets the session id and reference that purchase() then reads. An accepted
 * purchase waits for handleFirestoreCallback(), while a missing or unclear answer leads to status
 * polling until an outcome or a time limit. Since replies may arrive late, m_attempt and
 * m_recoveryRun number the purchases and recoveries, and a reply carrying an old number is
 * dropped.
 */
#include "LinklyCloudState.h"

#include "AppRoot.h"
#include "LinklyRecoveryReceipt.h"
#include "service/linkly/LinklyCloudClient.h"
#include "utils/Constants.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/Task.h"
#include "utils/ui/UiServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcLinkly, "vornex.linklycloud")

namespace {
const QString kIdle = QStringLiteral("IDLE");
const QString kInitiated = QStringLiteral("INITIATED");
const QString kProcessing = QStringLiteral("PROCESSING");
const QString kRecovering = QStringLiteral("ERROR_RECOVERY_POLLING");
const QString kSuccess = QStringLiteral("COMPLETE_SUCCESS");
const QString kFail = QStringLiteral("COMPLETE_FAIL");
const QString kFailed = QStringLiteral("FAILED");
const QString kUnknown = QStringLiteral("UNKNOWN");

// An answer is a JSON object, or the JSON text of one.
QJsonObject decodeObject(const QByteArray &body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    // A JSON document holds an object or array at its top level, so a bare string is wrapped in
    // brackets to be readable: the text "{...}" in quotes becomes a one-element array, whose
    // string is then parsed again. Anything else gives an empty object, and callers see the fields
    // as missing.
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + body + "]");
    const QJsonValue inner = wrapped.array().first();
    if (inner.isString())
        return QJsonDocument::fromJson(inner.toString().toUtf8()).object();
    return {};
}

QString httpError(int status) {
    return QStringLiteral("HTTP %1").arg(status);
}

QString joinedLines(const QJsonArray &lines) {
    QStringList out;
    for (const QJsonValue &line : lines)
        out << LinklyRecoveryReceipt::textOf(line);
    return out.join(QLatin1Char('\n'));
}
} // namespace

LinklyCloudState::LinklyCloudState(QObject *parent)
    : LinklyCloudState(LinklyCloudStateDeps{}, parent) {}

LinklyCloudState::LinklyCloudState(LinklyCloudStateDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    m_client = std::make_unique<LinklyCloudClient>(*m_network, m_deps.addresses,
                                                   scaled(m_deps.timing.requestTimeout));
    // Each timer fires once per start. Polling goes on only because _checkTxStatus() schedules the
    // next poll after it has dealt with the last one, so a slow answer does not pile up further
    // polls.
    for (QTimer *timer : {&m_callbackTimeout, &m_pollTimer, &m_recoveryLimit}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_callbackTimeout, &QTimer::timeout, this, [this] {
        qCInfo(lcLinkly) << "no transaction answer in time; recovering";
        _startErrorRecovery();
    });
    connect(&m_recoveryLimit, &QTimer::timeout, this, &LinklyCloudState::_onRecoveryLimit);
    connect(&m_pollTimer, &QTimer::timeout, this, &LinklyCloudState::_pollTransactionStatus);
}

LinklyCloudState::~LinklyCloudState() = default;

LinklyCloudState *LinklyCloudState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->linklyCloudState());
}

void LinklyCloudState::setStatus(QString status) {
    m_status = std::move(status);
    emit changed();
}

bool LinklyCloudState::isPaired() const {
    // Stays false until initializeAsync() has run, even if a secret is in the store.
    return m_initialised && m_secret && !m_secret->isEmpty();
}

bool LinklyCloudState::isTokenValid() const {
    // The token counts as expired 300 seconds early, so one that ends at 12:00 is renewed from
    // 11:55 on and does not run out in the middle of a request. A token without a known expiry
    // counts as invalid.
    return m_token && m_tokenExpiry && now() < m_tokenExpiry->addSecs(-300);
}

QDateTime LinklyCloudState::now() const {
    return m_deps.now ? m_deps.now() : QDateTime::currentDateTime();
}

std::chrono::milliseconds LinklyCloudState::scaled(std::chrono::milliseconds d) const {
    // The divisor is at least 1, so a speedUp of 0 leaves the duration unchanged instead of
    // dividing by zero. With a speedUp of 10, a wait of 5000 ms becomes 500 ms.
    return d / std::max(1, m_deps.timing.speedUp);
}

UiServices *LinklyCloudState::screen(UiServices *ui) const {
    if (ui)
        return ui;
    return m_deps.ui;
}

void LinklyCloudState::toast(UiServices *ui, const QString &text, int durationMs) const {
    if (UiServices *s = screen(ui))
        s->showToast(text, ToastPosition::Bottom, durationMs);
}

std::optional<QString> LinklyCloudState::stored(const QString &key) const {
    return m_deps.preferences ? m_deps.preferences->getString(key) : std::nullopt;
}

void LinklyCloudState::store(const QString &key, const QString &value) {
    // A failed write is only logged. The value in memory stays in use for this run, but it will
    // not be there after a restart.
    if (m_deps.preferences && !m_deps.preferences->setString(key, value))
        qCWarning(lcLinkly) << "could not store" << key;
}

void LinklyCloudState::removeStored(const QString &key) {
    if (m_deps.preferences)
        m_deps.preferences->remove(key);
}

std::optional<QString> LinklyCloudState::storedSecret(const QString &key) const {
    return m_deps.secrets ? m_deps.secrets->get(key) : std::nullopt;
}

void LinklyCloudState::storeSecret(const QString &key, const QString &value) {
    if (m_deps.secrets && !m_deps.secrets->set(key, value))
        qCWarning(lcLinkly) << "could not keep" << key << "in the secret store";
}

void LinklyCloudState::removeSecretKey(const QString &key) {
    if (m_deps.secrets)
        m_deps.secrets->remove(key);
}

void LinklyCloudState::startInitialize() {
    detach(initializeAsync(), "Linkly Cloud start-up");
}

// May be called any number of times. The operations that need stored data await it first, so they
// work whether or not startInitialize() has been called.
QCoro::Task<> LinklyCloudState::initializeAsync() {
    // Everything below is synchronous, so a second caller can never see a half-done run.
    if (m_initialised)
        co_return;
    _initializePosId();
    _loadStoredData();
    m_initialised = true;
    co_await checkLastTransactionStatusStartup();
    emit changed();
}

void LinklyCloudState::_initializePosId() {
    const std::optional<QString> posId = stored(kPosIdKey);
    // An empty stored id counts as missing. The new id is stored at once so that later runs
    // present the same one when they ask for a token.
    if (posId && !posId->isEmpty()) {
        m_posId = *posId;
        return;
    }
    m_posId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store(kPosIdKey, m_posId);
}

void LinklyCloudState::_loadStoredData() {
    m_username = stored(kUsernameKey);
    m_password = storedSecret(kPasswordKey);
    m_pairCode = stored(kPairCodeKey);
    m_secret = storedSecret(kSecretKey);
    m_sessionId = stored(kSessionIdKey);
    m_txnRef = stored(kTxnRefKey);
    (void)stored(kTransactionIdKey);
    (void)stored(kTxnTypeKey);
    const std::optional<bool> completed =
        m_deps.preferences ? m_deps.preferences->getBool(kLastTxCompletedKey) : std::nullopt;
    // With no stored flag the last transaction counts as completed, so a fresh installation shows
    // no recovery message.
    m_lastTxCompleted = completed.value_or(true);
}

// Only tells the user; no poll is started here. It needs a secret, a stored session and a flag
// left at false, which is what a run that ended in mid-purchase leaves behind.
QCoro::Task<> LinklyCloudState::checkLastTransactionStatusStartup() {
    if (m_secret && m_sessionId && !m_lastTxCompleted)
        toast(nullptr, QStringLiteral("LinklyCloud last transaction status needs recovery check."), 5000);
    co_return;
}

QCoro::Task<> LinklyCloudState::setLinklyCloudCredentials(QString username, QString password,
                                                          QString pairCode) {
    // Loading has to happen before the new values are set, otherwise a later first initialisation
    // would overwrite them with the stored ones.
    co_await initializeAsync();
    m_username = username;
    m_password = password;
    m_pairCode = pairCode;
    store(kUsernameKey, username);
    storeSecret(kPasswordKey, password);
    store(kPairCodeKey, pairCode);
    emit changed();
}

QCoro::Task<> LinklyCloudState::pairPinPad() {
    co_await initializeAsync();
    // The object can be destroyed while a request is awaited, so after each wait this pointer is
    // checked before any member is used. The other request coroutines here follow the same
    // pattern.
    QPointer<LinklyCloudState> self(this);
    UiServices *ui = screen(nullptr);
    if (ui)
        ui->showLoading();
    try {
        const LinklyCloudReply reply = co_await m_client->pair(
            m_username.value_or(QString()), m_password.value_or(QString()), m_pairCode.value_or(QString()));
        if (!self)
            co_return;
        if (ui)
            ui->hideLoading();
        if (reply.status == 200) {
            if (_handleSuccessfulPairing(reply.body))
                toast(ui, QStringLiteral("Pairing successful!"));
            emit changed();
        } else if (!reply.ok()) {
            toast(ui, QStringLiteral("Pairing failed: ") + httpError(reply.status));
        }
    } catch (const LinklyCloudError &e) {
        if (!self)
            co_return;
        if (ui)
            ui->hideLoading();
        toast(ui, QStringLiteral("Pairing failed: ") + QString::fromUtf8(e.what()));
    }
}

bool LinklyCloudState::_handleSuccessfulPairing(const QByteArray &body) {
    const QJsonObject answer = decodeObject(body);
    const QJsonValue secret = answer.value(QLatin1String("secret"));
    // An answer without a secret in text form leaves the present pairing as it was.
    if (!secret.isString())
        return false;
    _saveSecret(secret.toString());
    return true;
}

void LinklyCloudState::_saveSecret(const QString &secret) {
    m_secret = secret;
    storeSecret(kSecretKey, secret);
}

void LinklyCloudState::_removeSecret() {
    m_secret.reset();
    removeSecretKey(kSecretKey);
}

// Forgets the pairing but keeps the username and password. The token goes too, including the copy
// held by the client, because it was obtained with the secret being removed.
QCoro::Task<> LinklyCloudState::resetLinklyCloudCredentials() {
    co_await initializeAsync();
    m_pairCode = QString();
    _removeSecret();
    m_token.reset();
    m_tokenExpiry.reset();
    m_client->setBearer({});
    removeStored(kPairCodeKey);
    emit changed();
}

// True means that the client now carries a usable token. On false the caller must send nothing. A
// valid token is reused without a request; otherwise the pairing secret is exchanged for a new
// one.
QCoro::Task<bool> LinklyCloudState::checkToken() {
    co_await initializeAsync();
    if (isTokenValid()) {
        m_client->setBearer(*m_token);
        co_return true;
    }
    if (!m_secret || m_secret->isEmpty()) {
        toast(m_purchaseContext, QStringLiteral("Linkly Cloud authentication failed. Please pair first."));
        co_return false;
    }
    QPointer<LinklyCloudState> self(this);
    const bool requested = co_await requestAuthToken();
    if (!self || !requested)
        co_return false;
    // requestAuthToken() reports success for every 200, even when the body held no token, so the
    // token itself is checked before it is used.
    if (!m_token)
        co_return false;
    m_client->setBearer(*m_token);
    co_return true;
}

QCoro::Task<bool> LinklyCloudState::requestAuthToken() {
    QPointer<LinklyCloudState> self(this);
    std::optional<LinklyCloudReply> reply;
    try {
        reply = co_await m_client->requestToken(m_secret.value_or(QString()), m_posId);
    } catch (const LinklyCloudError &e) {
        qCWarning(lcLinkly) << "token request got no answer:" << e.what();
    }
    if (!self)
        co_return false;
    if (reply && reply->status == 200) {
        _handleSuccessfulTokenResponse(reply->body);
        co_return true;
    }
    if (reply && reply->ok()) {
        toast(m_purchaseContext, QStringLiteral("Authentication failed"));
        co_return false;
    }
    // Only a 401 costs the pairing. With no answer at all, or with a status such as 500, the
    // secret stays and a later call can try again.
    if (reply && reply->status == 401) {
        // The service no longer knows this kiosk's secret: it must be paired again.
        qCWarning(lcLinkly) << "pairing secret refused; the PIN pad counts as unpaired";
        _removeSecret();
        m_token.reset();
        m_tokenExpiry.reset();
        emit changed();
    }
    toast(m_purchaseContext, QStringLiteral("Error requesting auth token"));
    co_return false;
}

void LinklyCloudState::_handleSuccessfulTokenResponse(const QByteArray &body) {
    const QJsonObject answer = decodeObject(body);
    const QJsonValue token = answer.value(QLatin1String("token"));
    if (token.isString())
        m_token = token.toString();
    const QJsonValue expiry = answer.value(QLatin1String("expirySeconds"));
    const double seconds = expiry.toDouble(-1);
    // Accepts only a JSON number that is whole, not negative and below 1e9, which also keeps the
    // conversion to qint64 within range. An expiry of 3600 received at 10:00 gives 11:00, and
    // isTokenValid() honours it until 10:55. A value of 3600.5, or "3600" as text, is not taken.
    if (expiry.isDouble() && std::isfinite(seconds) && seconds >= 0 && seconds < 1e9 &&
        seconds == std::floor(seconds))
        m_tokenExpiry = now().addSecs(qint64(seconds));
}

QString LinklyCloudState::_generateUniqueTxnRef() const {
    const QString millis = QString::number(now().toMSecsSinceEpoch());
    // Always 16 characters: the last 12 digits of the epoch milliseconds and 4 upper-case hex
    // digits. For example, 1700000000123 with a random part of a3f0 gives 700000000123A3F0. The
    // random part tells apart references made in the same millisecond.
    return millis.right(12) + QUuid::createUuid().toString(QUuid::Id128).left(4).toUpper();
}

void LinklyCloudState::_setLastTxStatus(bool completed) {
    m_lastTxCompleted = completed;
    if (m_deps.preferences && !m_deps.preferences->setBool(kLastTxCompletedKey, completed))
        qCWarning(lcLinkly) << "could not store" << kLastTxCompletedKey;
    emit changed();
}

void LinklyCloudState::_markLastTxCompleted() {
    _setLastTxStatus(true);
}

// Must finish before purchase(), which makes no ids of its own. The flag is stored as not
// completed before anything is sent, so a restart in the middle of a payment is noticed by
// checkLastTransactionStatusStartup().
QCoro::Task<> LinklyCloudState::preparePurchaseTxn() {
    co_await initializeAsync();
    _setLastTxStatus(false);
    setLinklyCloudMeta(QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt,
                       _generateUniqueTxnRef(), QStringLiteral("P"));
}

// An absent argument leaves that value untouched, in memory and in the preferences, so this cannot
// be used to clear one. preparePurchaseTxn() relies on this when it passes no transaction id.
void LinklyCloudState::setLinklyCloudMeta(std::optional<QString> sessionId,
                                          std::optional<QString> transactionId, std::optional<QString> txnRef,
                                          std::optional<QString> txnType) {
    if (txnRef)
        m_txnRef = *txnRef;
    if (sessionId)
        m_sessionId = *sessionId;
    if (transactionId) {
        m_transactionId = *transactionId;
        store(kTransactionIdKey, *transactionId);
    }
    if (txnRef)
        store(kTxnRefKey, *txnRef);
    if (sessionId)
        store(kSessionIdKey, *sessionId);
    if (txnType) {
        m_txnType = *txnType;
        store(kTxnTypeKey, *txnType);
    }
    emit changed();
}

// Once the session id is gone, handleFirestoreCallback() ignores every answer and
// _pollTransactionStatus() sends no more polls. Call it only when the outcome no longer matters.
QCoro::Task<> LinklyCloudState::clearCurrentTransactionMeta() {
    m_txnRef.reset();
    m_sessionId.reset();
    for (const QString &key : {kTransactionIdKey, kTxnRefKey, kSessionIdKey, kTxnTypeKey})
        removeStored(key);
    emit changed();
    co_return;
}

void LinklyCloudState::resetKeys() {
    m_cancelKey = m_acceptYesKey = m_declineNoKey = m_okKey = m_authoriseKey = false;
    m_displayCounter = 0;
}

void LinklyCloudState::resetCurrentTransaction() {
    // Whatever was still on its way for the previous attempt no longer counts.
    ++m_attempt;
    _stopErrorRecovery();
    // Written directly rather than through setStatus(), so that observers are told once, when all
    // the fields have been reset. The session id, the reference and the completed flag are kept.
    m_status = kIdle;
    m_displayText.clear();
    m_receiptText.clear();
    m_responseText.clear();
    resetKeys();
    emit changed();
}

QString LinklyCloudState::_getNotificationUri() const {
    QString api = m_deps.apiUri ? m_deps.apiUri() : (Constants::isSet() ? Constants::apiUri() : QString());
    // Trailing slashes are cut so that the joined path has no double slash.
    while (api.endsWith(QLatin1Char('/')))
        api.chop(1);
    const QString storeId = m_deps.storeId ? m_deps.storeId() : QString();
    // The store id is percent-encoded to stay one path segment: a/b becomes a%2Fb. The parts in
    // double braces are sent as they stand; nothing here fills them in.
    return api + QStringLiteral("/store/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(storeId)) +
           QStringLiteral("/sessionId/{{sessionid}}/{{type}}/linkly/callback");
}

QCoro::Task<> LinklyCloudState::purchase(qint64 amount, UiServices *ui) {
    QPointer<LinklyCloudState> self(this);
    co_await initializeAsync();
    // Set before checkToken(), whose error messages go to this screen.
    if (ui)
        m_purchaseContext = ui;
    const bool ready = co_await checkToken();
    if (!self || !ready)
        co_return;
    m_purchaseContext = ui;
    setStatus(kInitiated);
    co_await _processTransaction(amount, ui, sessionId(), txnRef());
}

QCoro::Task<> LinklyCloudState::_processTransaction(qint64 amount, UiServices *ui, QString sessionId,
                                                    QString txnRef) {
    QPointer<LinklyCloudState> self(this);
    // Takes a number for this attempt. If it is 4 and resetCurrentTransaction() or another
    // purchase raises the counter to 5 during the wait, the reply to 4 is dropped below. The
    // session id and reference are parameters by value, so later changes to the members do not
    // affect this request.
    const quint64 attempt = ++m_attempt;
    if (ui)
        ui->showLoading();
    std::optional<LinklyCloudReply> reply;
    // Kept beyond the catch block so that replies and errors pass through the same checks for a
    // destroyed object and an overtaken attempt.
    std::optional<LinklyCloudError> error;
    try {
        reply = co_await m_client->purchase(sessionId, amount, txnRef, _getNotificationUri());
    } catch (const LinklyCloudError &e) {
        error = e;
    }
    if (!self)
        co_return;
    if (ui)
        ui->hideLoading();
    if (attempt != m_attempt || m_status != kInitiated) {
        // An answer for the session has overtaken this reply, or the attempt was abandoned.
        qCInfo(lcLinkly) << "late purchase answer dropped";
        co_return;
    }
    if (reply) {
        _handleTransactionResponse(reply->status, ui);
        co_return;
    }
    toast(ui, QStringLiteral("Error processing LinklyCloud transaction"));
    if (error && error->sent()) {
        // The request may have reached the PIN pad: only the service can say whether the card was
        // charged, so ask it instead of offering a retry that could charge twice.
        qCWarning(lcLinkly) << "purchase got no answer:" << error->what() << "- recovering";
        setStatus(kProcessing);
        _startErrorRecovery();
        co_return;
    }
    qCWarning(lcLinkly) << "purchase not sent:" << (error ? error->what() : "");
    setStatus(kFailed);
}

// A 202 means the purchase was accepted and its result comes by callback. 400, 401 and 404 are
// final refusals, so the transaction is closed. Every other status, 200 and 500 included, leaves
// the outcome open and is settled by polling.
void LinklyCloudState::_handleTransactionResponse(int status, UiServices *ui) {
    if (status == 202) {
        setStatus(kProcessing);
        _startCallbackTimeout();
    } else if (status == 400 || status == 401 || status == 404) {
        // Set before _markLastTxCompleted(), which emits changed(), so that observers of that
        // signal already see the failure.
        m_status = kFailed;
        _markLastTxCompleted();
        emit changed();
        toast(ui, QStringLiteral("LinklyCloud request failed (%1)").arg(status));
    } else {
        setStatus(kProcessing);
        _startErrorRecovery();
    }
}

// Gives the transaction callback a limited time to arrive. Display and receipt callbacks do not
// extend it; when it runs out, recovery starts.
void LinklyCloudState::_startCallbackTimeout() {
    m_callbackTimeout.stop();
    m_callbackTimeout.start(scaled(m_deps.timing.callbackTimeout));
}

void LinklyCloudState::_startErrorRecovery() {
    m_recoveryDelay = m_deps.timing.pollInterval;
    m_callbackTimeout.stop();
    m_recoveryLimit.stop();
    m_pollTimer.stop();
    // Makes any check still waiting from an earlier recovery outdated, so its answer cannot act on
    // this one.
    ++m_recoveryRun;
    // Must be running before the first poll, because _pollTransactionStatus() returns at once when
    // this timer is not active.
    m_recoveryLimit.start(scaled(m_deps.timing.recoveryLimit));
    _pollTransactionStatus();
}

void LinklyCloudState::_onRecoveryLimit() {
    qCWarning(lcLinkly) << "recovery ended without an outcome";
    _stopErrorRecovery();
    // The completed flag is deliberately not touched here: it stays false, so the next start can
    // still point to the unsettled transaction.
    m_status = kUnknown;
    _generateReceiptFromRecovery({}, kUnknown);
    emit changed();
}

void LinklyCloudState::_stopErrorRecovery() {
    m_pollTimer.stop();
    m_recoveryLimit.stop();
    m_callbackTimeout.stop();
    m_recoveryDelay = m_deps.timing.pollInterval;
    m_pollAfterFailure = false;
    // Stopping the timers does not stop a request that is already on its way. The new number makes
    // _checkTxStatus() drop that answer.
    ++m_recoveryRun;
}

void LinklyCloudState::_schedulePoll(std::chrono::milliseconds delay) {
    m_pollTimer.stop();
    m_pollTimer.start(scaled(delay));
}

void LinklyCloudState::_pollTransactionStatus() {
    // The delay grows only after a failed poll. With an interval P, failures in a row wait P, 2P,
    // 4P and so on up to maxPollDelay. The values here are unscaled; _schedulePoll() applies the
    // speed-up.
    if (m_pollAfterFailure) {
        m_recoveryDelay =
            std::clamp(m_recoveryDelay * 2, m_deps.timing.pollInterval, m_deps.timing.maxPollDelay);
        m_pollAfterFailure = false;
    }
    // Without a session or a screen nothing is asked, and no further poll is scheduled either. The
    // recovery limit then ends the recovery as UNKNOWN.
    if (!m_sessionId || !m_purchaseContext || !m_recoveryLimit.isActive())
        return;
    detach(_checkTxStatus(m_recoveryRun), "Linkly Cloud recovery poll");
}

QCoro::Task<> LinklyCloudState::_checkTxStatus(quint64 run) {
    QPointer<LinklyCloudState> self(this);
    std::optional<LinklyCloudReply> reply;
    const bool ready = co_await checkToken();
    if (!self)
        co_return;
    // Fetching a token may take a while, so the run number is compared again before the request is
    // sent. If no token could be had, reply stays empty and the poll counts as failed, to be
    // repeated later.
    if (ready && run == m_recoveryRun && m_sessionId) {
        try {
            reply = co_await m_client->transactionStatus(*m_sessionId, _getNotificationUri());
        } catch (const LinklyCloudError &e) {
            qCInfo(lcLinkly) << "recovery poll got no answer:" << e.what();
        }
        if (!self)
            co_return;
    }
    // Either condition means that the recovery was ended or restarted during the wait. Acting on
    // the answer now could overwrite an outcome already shown.
    if (run != m_recoveryRun || !m_recoveryLimit.isActive()) {
        qCInfo(lcLinkly) << "poll answer after recovery ended dropped";
        co_return;
    }
    if (reply && reply->status == 202) {
        setStatus(kRecovering);
        _schedulePoll(m_deps.timing.pollInterval);
    } else if (reply && reply->status == 200) {
        _stopErrorRecovery();
        _handleTxStatusCompletedResponse(decodeObject(reply->body));
    } else if (reply && reply->ok()) {
        // Another success status carries no result that can be read here, so polling ends with an
        // unknown outcome and the completed flag stays as it is.
        _stopErrorRecovery();
        m_status = kUnknown;
        _generateReceiptFromRecovery({}, kUnknown);
        emit changed();
    } else {
        setStatus(kRecovering);
        m_pollAfterFailure = true;
        _schedulePoll(m_recoveryDelay);
    }
}

void LinklyCloudState::_handleTxStatusCompletedResponse(const QJsonObject &answer) {
    // The polled answer is read by lower-case field names, while the callback handlers look for
    // capitalised ones, so the two forms cannot be swapped.
    const QJsonObject response = answer.value(QLatin1String("response")).toObject();
    m_status = response.value(QLatin1String("success")).toBool(false) ? kSuccess : kFail;
    _markLastTxCompleted();
    _generateReceiptFromRecovery(response, m_status);
    emit changed();
}

void LinklyCloudState::_generateReceiptFromRecovery(const QJsonObject &result, const QString &status) {
    m_receiptText = LinklyRecoveryReceipt::build(result, txnRef(), status, now());
}

// True only if the service accepted the key. Without a session it returns false with no message; a
// refused or failed request also shows the reason.
QCoro::Task<bool> LinklyCloudState::sendKey(UiServices *ui, QString key) {
    QPointer<LinklyCloudState> self(this);
    const bool ready = co_await checkToken();
    if (!self || !ready || !m_sessionId)
        co_return false;
    QString failure;
    try {
        const LinklyCloudReply reply = co_await m_client->sendKey(*m_sessionId, key, _getNotificationUri());
        if (reply.ok())
            co_return true;
        failure = httpError(reply.status);
    } catch (const LinklyCloudError &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (self)
        toast(ui, QStringLiteral("Error sending key: ") + failure);
    co_return false;
}

QCoro::Task<> LinklyCloudState::handleFirestoreCallback(std::optional<QString> body) {
    if (!body)
        co_return;
    const QJsonDocument doc = QJsonDocument::fromJson(body->toUtf8());
    const QJsonObject notification = doc.object();
    const QJsonValue session = notification.value(QLatin1String("SessionId"));
    const QJsonValue type = notification.value(QLatin1String("ResponseType"));
    const QJsonValue response = notification.value(QLatin1String("Response"));
    // A body that lacks one of the three fields, or has one of the wrong type, is ignored without
    // changing any state.
    if (!doc.isObject() || !session.isString() || !type.isString() || !response.isObject())
        co_return;
    // Anyone who can write a notification can write this body: only the session waited on counts.
    if (!m_sessionId || session.toString() != *m_sessionId)
        co_return;
    const QString kind = type.toString();
    if (kind == QLatin1String("transaction"))
        _handleTransactionCallback(response.toObject());
    else if (kind == QLatin1String("receipt"))
        _handleReceiptCallback(response.toObject());
    else if (kind == QLatin1String("display"))
        _handleDisplayCallback(response.toObject());
}

void LinklyCloudState::_handleDisplayCallback(const QJsonObject &response) {
    const QJsonValue lines = response.value(QLatin1String("DisplayText"));
    if (lines.isArray())
        m_displayText = joinedLines(lines.toArray());
    // A flag that is missing or not a JSON true reads as false, so every display message replaces
    // the whole set of keys, and none stays on from the prompt before.
    const auto flag = [&response](const char *name) {
        return response.value(QLatin1String(name)).toBool(false);
    };
    m_cancelKey = flag("CancelKeyFlag");
    m_acceptYesKey = flag("AcceptYesKeyFlag");
    m_declineNoKey = flag("DeclineNoKeyFlag");
    m_authoriseKey = flag("AuthoriseKeyFlag");
    m_okKey = flag("OKKeyFlag");
    // Rises for each display message, even when its text and keys equal the last ones, so a
    // repeated prompt can be told from the old one.
    ++m_displayCounter;
    emit changed();
}

void LinklyCloudState::_handleReceiptCallback(const QJsonObject &response) {
    const QJsonValue lines = response.value(QLatin1String("ReceiptText"));
    if (!lines.isArray())
        return;
    m_receiptText = joinedLines(lines.toArray());
    emit changed();
}

void LinklyCloudState::_handleTransactionCallback(const QJsonObject &response) {
    // Only a JSON true approves; "true" as text does not.
    const QJsonValue success = response.value(QLatin1String("Success"));
    // Leaving INITIATED also matters to _processTransaction(): if the HTTP reply to the purchase
    // comes after this callback, it is dropped there and cannot put the status back to PROCESSING.
    m_status = success.isBool() && success.toBool() ? kSuccess : kFail;
    const QJsonValue text = response.value(QLatin1String("ResponseText"));
    // Without a ResponseText the status name is shown, for example COMPLETE_FAIL.
    m_responseText = text.isUndefined() ? m_status : LinklyRecoveryReceipt::textOf(text);
    _markLastTxCompleted();
    // Ends the callback wait and any polling, so that neither a timeout nor a late poll answer
    // replaces this result. A callback that arrives after recovery gave up still settles the
    // payment, provided the session id is unchanged.
    _stopErrorRecovery();
    resetKeys();
    emit changed();
}
