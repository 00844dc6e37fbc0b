/*
 * Follows a card payment by polling the backend's transaction record and publishes each result
 * through changed. startTransaction launches pollChain, which alternates pollWindcaveTransaction,
 * processWindcaveTransactionResponse and a wait until the status is no longer INITIATED.
 * Coroutines may outlive both their payment and this object: m_generation tells a chain that it
 * has been replaced, and the shared m_alive flag tells it that the object is gone. The finished
 * mark and the last transaction id are kept in the preferences, so init can recognise an
 * interrupted payment.
 */
#include "WindcaveState.h"

#include "AppRoot.h"
#include "printing/ReceiptWrap.h"
#include "service/Services.h"
#include "utils/Preferences.h"
#include "utils/Task.h"
#include "utils/json/OrderedJson.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QCoroTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWindcave, "vornex.windcave")

WindcaveState::WindcaveState(WindcaveStateDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {
    m_staffExitTimer.setSingleShot(true);
    m_staffExitTimer.setInterval(m_deps.staffExitAfter);
    connect(&m_staffExitTimer, &QTimer::timeout, this, [this] {
        if (m_finished)
            return;
        m_staffExitOffered = true;
        emit changed();
    });
}

// Suspended coroutines hold their own copy of this pointer, so they can still read the flag after
// the object is gone and return without touching members.
WindcaveState::~WindcaveState() {
    *m_alive = false;
}

WindcaveState *WindcaveState::create(QQmlEngine *, QJSEngine *) {
    return AppRoot::qmlInstance(AppRoot::current()->windcaveState());
}

void WindcaveState::setTimings(std::chrono::milliseconds pollDelay,
                               std::chrono::milliseconds staffExitAfter) {
    // pollChain reads the delay anew in each round, so a change applies from the next wait without
    // restarting the chain.
    m_deps.pollDelay = pollDelay;
    m_deps.staffExitAfter = staffExitAfter;
    m_staffExitTimer.setInterval(staffExitAfter);
}

void WindcaveState::setReceiptPrinter(std::function<QCoro::Task<>(QString)> printReceipt) {
    m_deps.printReceipt = std::move(printReceipt);
}

QString WindcaveState::storeId() const {
    return m_deps.storeId ? m_deps.storeId() : QString();
}

void WindcaveState::init() {
    const QStringList stations = getStationIdList();
    if (stations.size() == 1) {
        // A single offered station needs no choice by staff; it is also stored, replacing whatever
        // id was saved before.
        setStationId(stations.first());
    } else {
        m_stationId = m_deps.preferences ? m_deps.preferences->getString(kStationIdKey) : std::nullopt;
        // This must come before the paired mark is read below, because a failed check stores that
        // mark as false. Read earlier, the old mark would come back into memory for a station that
        // is no longer offered.
        checkStationIdInList();
    }
    m_paired = m_deps.preferences && m_deps.preferences->getBool(kPairedKey).value_or(false);
    const std::optional<bool> storedFinished =
        m_deps.preferences ? m_deps.preferences->getBool(kFinishedKey) : std::nullopt;
    const std::optional<QString> last =
        m_deps.preferences ? m_deps.preferences->getString(kLastTransactionKey) : std::nullopt;
    // With no stored mark, as on a first start, the last payment counts as finished and no
    // recovery notice appears.
    m_finished = storedFinished.value_or(true);
    if (storedFinished == false && last && !last->isEmpty()) {
        qCInfo(lcWindcave).noquote() << "The last Windcave payment was interrupted:" << *last;
        if (m_deps.ui)
            m_deps.ui->dialogs().open(kRecoveryDialog, {}, DialogOptions{false, false});
        // Stores the finished mark as true, which keeps the notice from opening again at the next
        // start. It also emits changed, so returning here skips no update.
        clear();
        return;
    }
    emit changed();
}

void WindcaveState::setStationId(std::optional<QString> stationId) {
    m_stationId = std::move(stationId);
    // An unset id is stored as an empty text. A failed write is only logged, and the value in
    // memory still applies for this run.
    if (m_deps.preferences && !m_deps.preferences->setString(kStationIdKey, stationIdText()))
        qCWarning(lcWindcave) << "The Windcave station id could not be stored";
    emit changed();
}

void WindcaveState::updatePaired(bool paired) {
    m_paired = paired;
    if (m_deps.preferences && !m_deps.preferences->setBool(kPairedKey, paired))
        qCWarning(lcWindcave) << "The Windcave paired mark could not be stored";
    emit changed();
}

// Does not emit changed; the callers set their other fields first and then emit once, so QML does
// not see a half-updated state.
void WindcaveState::saveFinishedState(bool finished) {
    m_finished = finished;
    if (m_deps.preferences && !m_deps.preferences->setBool(kFinishedKey, finished))
        qCWarning(lcWindcave) << "The Windcave finished mark could not be stored";
}

void WindcaveState::setWindcaveMeta(std::optional<WindcaveMeta> meta) {
    m_windcaveMeta = std::move(meta);
    emit changed();
}

QString WindcaveState::displayLine1() const {
    return m_windcaveMeta ? m_windcaveMeta->DL1.value_or(QString()) : QString();
}
QString WindcaveState::displayLine2() const {
    return m_windcaveMeta ? m_windcaveMeta->DL2.value_or(QString()) : QString();
}
QString WindcaveState::button1() const {
    return m_windcaveMeta ? m_windcaveMeta->B1.value_or(QString()) : QString();
}
QString WindcaveState::button2() const {
    return m_windcaveMeta ? m_windcaveMeta->B2.value_or(QString()) : QString();
}
QString WindcaveState::failureReason() const {
    return m_windcaveMeta && m_windcaveMeta->Result ? m_windcaveMeta->Result->RT.value_or(QString())
                                                    : QString();
}

QStringList WindcaveState::getStationIdList() const {
    return m_deps.stationIds ? m_deps.stationIds() : QStringList();
}

bool WindcaveState::checkStationIdInList() {
    // An empty id passes as "no station chosen", while an id that was never stored fails. The
    // reset below stores the empty text, so the toast does not come back at the next start. With
    // stations A and B offered, a stored C is reset and a stored B is kept.
    if (m_stationId && (m_stationId->isEmpty() || getStationIdList().contains(*m_stationId)))
        return true;
    setStationId(QString());
    updatePaired(false);
    if (m_deps.ui)
        m_deps.ui->showToast(QStringLiteral("Please Reconfigure Windcave Station ID in EFTPOS Settings"),
                             ToastPosition::Bottom, 2000);
    return false;
}

QCoro::Task<QStringList> WindcaveState::refreshStationIdList() {
    // Copied before the first await, because afterwards this object may be gone and m_alive with
    // it.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_deps.reloadStore)
        co_await m_deps.reloadStore();
    if (!*alive)
        co_return QStringList();
    const QStringList stations = getStationIdList();
    // Assigned directly rather than through setStationId, so nothing is written and changed is not
    // emitted; the settings panel gets the list through stationIdsRefreshed.
    if (!stations.isEmpty())
        m_stationId = stations.first();
    co_return stations;
}

void WindcaveState::setWindcaveTransaction(const Transaction &transaction) {
    m_transaction = transaction;
    // The stored id is what init looks for after an interrupted payment. A transaction without a
    // uuid leaves the earlier stored id in place.
    if (transaction.uuid && m_deps.preferences &&
        !m_deps.preferences->setString(kLastTransactionKey, *transaction.uuid))
        qCWarning(lcWindcave) << "The last Windcave transaction could not be stored";
    emit changed();
}

void WindcaveState::startTransaction(const QString &transactionId, UiServices *) {
    // Raising the generation first makes a chain still suspended from an earlier payment end at
    // its next check.
    ++m_generation;
    // Stored before polling starts, so a kiosk that goes down during the payment finds the false
    // mark at its next start.
    saveFinishedState(false);
    m_success = false;
    m_buttonPending = false;
    m_staffExitOffered = false;
    m_runningTransactionId = transactionId;
    m_staffExitTimer.start();
    emit changed();
    if (m_deps.services)
        detach(pollChain(transactionId, m_generation), "Windcave polling");
}

// The parameters are taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first suspension.
QCoro::Task<> WindcaveState::pollChain(QString transactionId, quint64 generation) {
    const std::shared_ptr<bool> alive = m_alive;
    const auto current = [&] {
        // The alive flag must be tested first: once it is false, m_generation may no longer be
        // read.
        return *alive && m_generation == generation;
    };
    while (current()) {
        const bool answered = co_await pollWindcaveTransaction(transactionId);
        if (!current())
            co_return;
        // A failed poll skips the processing, so an old result is not handled twice and a pending
        // button stays pending.
        if (answered) {
            const bool running = co_await processWindcaveTransactionResponse();
            // Checked again because processing can suspend while a receipt prints, and the payment
            // may be cleared or replaced in that time.
            if (!current() || !running)
                co_return;
        }
        // The wait begins only after the result has been handled, so polls of one chain never
        // overlap. With the default delay, a request that takes 2 seconds puts 5 seconds between
        // the starts of two polls.
        co_await QCoro::sleepFor(m_deps.pollDelay);
    }
}

QCoro::Task<bool> WindcaveState::pollWindcaveTransaction(QString transactionId) {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const QString path = Services::path({QStringLiteral("store"), QStringLiteral("v1"), storeId(),
                                             QStringLiteral("transaction"), transactionId});
        const QJsonObject reply = co_await m_deps.services->requestObject(HttpMethod::Get, path);
        if (!*alive)
            co_return false;
        // Both the transaction and the meta are parsed before either is stored, so an exception
        // from either parser leaves the last good pair in place.
        const Transaction transaction = Transaction::fromJson(JsonReader(reply));
        std::optional<WindcaveMeta> meta;
        const QJsonValue metaData = reply.value(QStringLiteral("metaData"));
        if (metaData.isObject() && metaData.toObject().contains(QStringLiteral("windcaveMeta")))
            meta =
                WindcaveMeta::fromJson(JsonReader(metaData.toObject().value(QStringLiteral("windcaveMeta")),
                                                  QStringLiteral("metaData.windcaveMeta")));
        setWindcaveTransaction(transaction);
        // A reply without a meta keeps the previous one, so the station's display lines and
        // buttons stay on screen.
        if (meta)
            setWindcaveMeta(std::move(meta));
        co_return true;
    } catch (const std::exception &e) {
        // The same transaction is asked for again; nothing new is started at the station.
        qCInfo(lcWindcave).noquote() << "Windcave poll failed, asking again:" << e.what();
        co_return false;
    }
}

std::optional<QString> WindcaveState::wrappedReceipt() const {
    if (!m_windcaveMeta || !m_windcaveMeta->Rcpt)
        return std::nullopt;
    return wrapReceipt(*m_windcaveMeta->Rcpt, m_windcaveMeta->receiptWidth());
}

QCoro::Task<> WindcaveState::printReceiptOnce(QString wrapped) {
    // One printed receipt per transaction, however many polls or taps ask for it.
    const QString id = m_runningTransactionId;
    // An empty id, as after clear, skips this check, because there is no transaction to compare
    // with.
    if (!id.isEmpty() && m_receiptPrintedFor == id)
        co_return;
    // Marked before the print is awaited, so a second call made while the first is suspended
    // returns above. A print that fails is therefore not repeated for the same transaction.
    m_receiptPrintedFor = id;
    if (!m_deps.printReceipt)
        co_return;
    try {
        co_await m_deps.printReceipt(std::move(wrapped));
    } catch (const std::exception &e) {
        qCWarning(lcWindcave) << "The Windcave receipt was not printed:" << e.what();
    }
}

QCoro::Task<bool> WindcaveState::processWindcaveTransactionResponse() {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_windcaveMeta && m_windcaveMeta->TxnStatusId == 7) {
        // The print is awaited before the outcome is published, so finished and success change
        // only after the print attempt has ended.
        if (const std::optional<QString> receipt = wrappedReceipt())
            co_await printReceiptOnce(*receipt);
        if (!*alive)
            co_return false;
    }
    const std::optional<TransactionStatus> status = m_transaction ? m_transaction->status : std::nullopt;
    // Only INITIATED keeps the polling going. Any other status, or none at all, ends the payment,
    // and only SUCCEEDED marks it as a success.
    const bool running = status == TransactionStatus::INITIATED;
    if (!running) {
        saveFinishedState(true);
        m_success = status == TransactionStatus::SUCCEEDED;
        m_staffExitTimer.stop();
        m_staffExitOffered = false;
    }
    // Cleared after each handled result, also while the payment runs on, so the customer can
    // answer the station's next question.
    m_buttonPending = false;
    emit changed();
    co_return running;
}

void WindcaveState::handleButton(const QString &buttonName) {
    if (m_finished || !m_deps.services || m_buttonPending)
        return;
    // Before the first poll result there may be no transaction record, so the id given to
    // startTransaction serves as the fallback.
    const QString transactionId =
        m_transaction && m_transaction->uuid ? *m_transaction->uuid : m_runningTransactionId;
    std::optional<QString> value;
    // The label is copied now, since a later poll may replace the meta before the request goes
    // out. Any name other than B1 takes the label of the second button.
    if (m_windcaveMeta)
        value = buttonName == QLatin1String("B1") ? m_windcaveMeta->B1 : m_windcaveMeta->B2;
    // Set before the request is sent, so a double tap posts only one press.
    m_buttonPending = true;
    emit changed();
    detach(pressButton(buttonName, transactionId, std::move(value)), "Windcave button");
}

QCoro::Task<> WindcaveState::pressButton(QString buttonName, QString transactionId,
                                         std::optional<QString> value) {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("buttonName"), buttonName);
    body.insert(QStringLiteral("buttonValue"), OrderedJson(value));
    RequestOptions options;
    options.payload = body.toJson();
    const QString path = Services::path({QStringLiteral("store"), QStringLiteral("v2"), storeId(),
                                         QStringLiteral("transaction"), transactionId,
                                         QStringLiteral("windcave"), QStringLiteral("button")});
    try {
        // No member is used after this await, so no alive check is needed. When the request fails,
        // the button stays pending until a poll result is handled.
        co_await m_deps.services->asyncRequest(HttpMethod::Post, path, options);
    } catch (const std::exception &e) {
        // Not sent again: the next poll result shows what the station did.
        qCInfo(lcWindcave).noquote() << "Windcave button not delivered:" << e.what();
    }
}

void WindcaveState::clear() {
    // Ends the running chain without cancelling it: when it resumes, it sees another generation
    // and returns. m_receiptPrintedFor is deliberately not reset below, so following the same
    // transaction again prints no second receipt.
    ++m_generation;
    m_staffExitTimer.stop();
    saveFinishedState(true);
    m_success = false;
    m_windcaveMeta.reset();
    m_transaction.reset();
    m_buttonPending = false;
    m_staffExitOffered = false;
    m_runningTransactionId.clear();
    emit changed();
}

void WindcaveState::endWaitByStaff() {
    // Logged before clear, which empties the running transaction id.
    qCWarning(lcWindcave).noquote() << "Staff ended the wait for Windcave transaction"
                                    << m_runningTransactionId << "without an outcome";
    clear();
}

void WindcaveState::save(const QString &stationId) {
    setStationId(stationId);
    if (m_deps.ui)
        m_deps.ui->showToast(QStringLiteral("Station ID saved: ") + stationId, ToastPosition::Bottom, 2000);
}

// Pairing here is a stored mark beside the station id; no request goes to the station. unpair
// lowers only the mark and keeps the id.
void WindcaveState::pair(const QString &stationId) {
    setStationId(stationId);
    updatePaired(true);
    if (m_deps.ui)
        m_deps.ui->showToast(QStringLiteral("Pairing Successful"), ToastPosition::Bottom, 2000);
}

void WindcaveState::unpair() {
    updatePaired(false);
    if (m_deps.ui)
        m_deps.ui->showToast(QStringLiteral("Unpairing Successful"), ToastPosition::Bottom, 2000);
}

void WindcaveState::startRefreshStationIdList() {
    detach(refreshForPanel(), "Windcave station refresh");
}

QCoro::Task<> WindcaveState::refreshForPanel() {
    const std::shared_ptr<bool> alive = m_alive;
    // Kept in a local so that the loading indicator can still be hidden after the await when this
    // object is already gone.
    UiServices *ui = m_deps.ui;
    if (ui)
        ui->showLoading();
    QStringList stations;
    try {
        // After a failure the list stays empty, and the signal below still carries it, so the
        // panel is not left waiting.
        stations = co_await refreshStationIdList();
    } catch (const std::exception &e) {
        qCWarning(lcWindcave) << "Windcave stations not refreshed:" << e.what();
    }
    if (ui)
        ui->hideLoading();
    if (*alive)
        emit stationIdsRefreshed(stations);
}

// Expects the list the panel shows. With A and B listed, a current id of B gives B, while C or an
// empty id gives A; an empty list gives an empty text.
QString WindcaveState::preferredStation(const QStringList &stationIds) const {
    if (stationIds.isEmpty())
        return QString();
    if (m_stationId && !m_stationId->isEmpty() && stationIds.contains(*m_stationId))
        return *m_stationId;
    return stationIds.first();
}
