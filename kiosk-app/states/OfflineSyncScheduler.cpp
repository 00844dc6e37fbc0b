/*
 * Sends queued offline changes to the backend on a schedule. Interval modes use a repeating timer;
 * the two daily modes use a single shot that its own timeout arms again for the next day, with the
 * due time kept in the preferences. Each tick starts a pass unless one is still running. A pass
 * reads the pending jobs once and sends them one after another, choosing path, method and body
 * from the job's type and action. The pass is a coroutine that may outlive the scheduler, so it
 * tests for that after each request.
 */
#include "OfflineSyncScheduler.h"

#include "db/AppDatabase.h"
#include "db/SyncJobDB.h"
#include "service/Services.h"
#include "utils/Preferences.h"
#include "utils/Task.h"
#include "utils/json/EnumText.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSync, "vornex.sync")

namespace {
// Every mode but ON_4AM gives 21, so the answer means something for the daily modes only.
int hourOf(DataSyncMode mode) {
    return mode == DataSyncMode::ON_4AM ? 4 : 21;
}

bool isDaily(DataSyncMode mode) {
    return mode == DataSyncMode::ON_4AM || mode == DataSyncMode::ON_9PM;
}

// hour:00 local time on `after`'s day when that is still ahead of it, else the next day's.
QDateTime nextHourAfter(const QDateTime &after, int hour) {
    const QDateTime local = after.toLocalTime();
    // Whole hours are compared, so the hour itself already counts as past. For hour 21, 20:59
    // gives 21:00 the same day, and 21:00 gives 21:00 the next day.
    const QDate day = local.time().hour() < hour ? local.date() : local.date().addDays(1);
    return QDateTime(day, QTime(hour, 0));
}
} // namespace

// The three references must outlive the scheduler. `minute` is the length of one schedule minute
// and scales the interval modes only; the daily wait is measured on the clock. `settle` is the
// pause that ends a pass which had jobs.
OfflineSyncScheduler::OfflineSyncScheduler(Services &services, AppDatabase &database,
                                           Preferences &preferences, StoreIdSource storeId, Clock clock,
                                           std::chrono::milliseconds minute, std::chrono::milliseconds settle,
                                           QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_database(database)
    , m_preferences(preferences)
    , m_storeId(std::move(storeId))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_minute(minute)
    , m_settle(settle) {
    // A coarse timer may wake a little early; the daily pass must not come before its time.
    m_timer.setTimerType(Qt::PreciseTimer);
    // Serves both schedules: a repeating timer only starts a pass, while a single shot must also
    // be armed again or the daily sync would run once.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const bool daily = m_timer.isSingleShot();
        startPass();
        if (daily && m_mode) {
            // Counted from the later of now and the time just served, so a wake-up a moment
            // early never arms the same day's pass a second time.
            const QDateTime now = m_clock();
            const QDateTime served = m_nextSyncTime.value_or(now);
            // Woken at 03:59:59.9 for a pass due at 04:00, the later time is 04:00, and the next
            // one falls on the following day. Counting from now alone would give 04:00 today
            // again.
            setDataSyncTime(nextHourAfter(std::max(now, served), hourOf(*m_mode)));
            syncDataAtTime(*m_mode);
        }
    });
}

void OfflineSyncScheduler::startDataSync(bool offlineMode, DataSyncMode mode) {
    // Leaves a timer that is already running as it is; stopDataSync is what stops it.
    if (!offlineMode)
        return;
    // A time kept from another mode's schedule no longer applies.
    if (m_mode && *m_mode != mode)
        m_nextSyncTime.reset();
    if (isDaily(mode))
        syncDataAtTime(mode);
    else
        startDataSyncTimer(mode);
}

// Stops the timer only. A pass under way runs to its end, and the mode and next time are kept, so
// starting the same daily mode again resumes with that time.
void OfflineSyncScheduler::stopDataSync() {
    m_timer.stop();
}

void OfflineSyncScheduler::startDataSyncTimer(DataSyncMode mode) {
    // One minute is the interval for each mode not named below. With a minute of 60000 ms, TEN_MIN
    // fires every 600000 ms.
    int minutes = 1;
    if (mode == DataSyncMode::TEN_MIN)
        minutes = 10;
    else if (mode == DataSyncMode::SIX_HOUR)
        minutes = 360;
    m_mode = mode;
    m_timer.stop();
    m_timer.setSingleShot(false);
    m_timer.start(m_minute * minutes);
}

void OfflineSyncScheduler::syncDataAtTime(DataSyncMode mode) {
    m_mode = mode;
    // A time that is already set is kept. The timeout handler relies on this: it sets the next
    // day's time and then calls here to arm the timer.
    if (!m_nextSyncTime)
        setDataSyncTime(_getNextTime(hourOf(mode)));
    m_timer.stop();
    m_timer.setSingleShot(true);
    // A due time that has passed gives 0 instead of a negative wait, so an overdue pass starts as
    // soon as the event loop runs.
    const qint64 waitMs = std::max<qint64>(0, m_clock().msecsTo(*m_nextSyncTime));
    m_timer.start(std::chrono::milliseconds(waitMs));
}

QDateTime OfflineSyncScheduler::_getNextTime(int hour) const {
    return nextHourAfter(m_clock(), hour);
}

void OfflineSyncScheduler::setDataSyncTime(const QDateTime &time) {
    m_nextSyncTime = time;
    // Stored before the signal, so a slot that reads the preference finds the new time.
    m_preferences.setString(QStringLiteral("dataSyncTime"), time.toString(Qt::ISODateWithMs));
    emit changed();
}

void OfflineSyncScheduler::startPass() {
    // runPass sets this flag before it first suspends, so two ticks cannot both get through. A
    // skipped tick is not made up for; the jobs wait for the next one.
    if (m_passRunning) {
        qCDebug(lcSync) << "previous sync pass still running; skipping this tick";
        return;
    }
    detach(runPass(), "offline sync pass");
}

QCoro::Task<> OfflineSyncScheduler::runPass() {
    m_passRunning = true;
    // The scheduler may go while a pass waits on the network; the pass then just ends.
    struct Done {
        // Becomes null when the scheduler is destroyed, which keeps the destructor below off a
        // dead object. The destructor also runs when the pass throws, and it clears the flag
        // before the signal so that a slot can start a new pass.
        QPointer<OfflineSyncScheduler> self;
        ~Done() {
            if (!self)
                return;
            self->m_passRunning = false;
            emit self->passFinished();
        }
    } done{this};
    co_await doSyncWork();
}

QCoro::Task<> OfflineSyncScheduler::doSyncWork() {
    const std::optional<QString> storeId = m_storeId();
    if (!storeId)
        throw std::runtime_error("offline sync needs a loaded store detail");
    // A snapshot: jobs queued while this pass waits on the network are left for a later pass.
    const QList<SyncJobDB> jobs = m_database.getPendingSyncJobs();
    if (jobs.isEmpty()) {
        qCDebug(lcSync) << "NO JOB!";
        co_return;
    }
    QPointer<OfflineSyncScheduler> self(this);
    for (const SyncJobDB &job : jobs) {
        qCDebug(lcSync) << "*********offline sync*********";
        qCDebug(lcSync).noquote() << EnumText<SyncJobType>::text(job.type);
        qCDebug(lcSync).noquote() << EnumText<SyncJobAction>::text(job.action);
        qCDebug(lcSync).noquote() << job.payload;
        qCDebug(lcSync) << "******************************";
        const QJsonObject payload = QJsonDocument::fromJson(job.payload.toUtf8()).object();
        const QString uuid = payload.value(QLatin1String("uuid")).toString();
        const bool create = job.action == SyncJobAction::CREATE;
        QString kind;
        // Set for orders only. For the other types the request gets no separate body, just the job
        // itself.
        std::optional<QByteArray> body;
        switch (job.type) {
        case SyncJobType::ORDER:
            kind = QStringLiteral("offline/order");
            body = transformOrderPayload(job.payload);
            if (!create) {
                // Sent even without a status: the backend decides, and the queue must not stall.
                const QJsonValue status = payload.value(QLatin1String("paymentStatus"));
                qCDebug(lcSync).noquote()
                    << (status.isString() ? status.toString() : QStringLiteral("(no paymentStatus)"));
            }
            break;
        case SyncJobType::TRANSACTION:
            kind = QStringLiteral("offline/transaction");
            break;
        case SyncJobType::BOOKING:
            kind = QStringLiteral("booking");
            break;
        case SyncJobType::DUNMERE:
            // Applies to the loop, not the switch: nothing is sent for this type and the pass goes
            // on with the next job.
            continue;
        }
        // A create posts to the path ending in the kind; an update puts to the same path with the
        // record's uuid added, as in offline/order and then the uuid.
        QString path = Services::path({QStringLiteral("store"), *storeId}) + u'/' + kind;
        if (!create)
            path += Services::path({uuid});
        const SyncOutcome outcome = co_await m_services.offlineSyncRequest(
            create ? HttpMethod::Post : HttpMethod::Put, path, m_database, job, body);
        // The scheduler may have been destroyed during the request, so this test must come before
        // the loop touches a member again.
        if (!self)
            co_return;
        // A timeout is only logged here. Whatever the kind of outcome, the loop goes on to the
        // next job, while an exception from the request ends the pass.
        if (outcome.kind == SyncOutcome::Kind::TimedOut)
            qCDebug(lcSync) << "sync timeout for job" << job.uuid;
    }
    // The pass still counts as running during this pause, so ticks that fall in it are skipped. No
    // member is used afterwards, so the scheduler may go meanwhile.
    co_await QCoro::sleepFor(m_settle);
}

QByteArray OfflineSyncScheduler::transformOrderPayload(const QString &payload) {
    // Edited in place with the ordered reader: every level keeps the order record's key order.
    QString error;
    std::optional<OrderedJson> order = OrderedJson::parse(payload.toUtf8(), &error);
    if (!order || !order->isObject()) {
        // The backend refuses it and the job's failures are counted, so the queue moves on.
        qCWarning(lcSync).noquote() << "order sync payload is not a JSON object:" << error;
        return payload.toUtf8();
    }
    OrderedJson *items = order->find(QStringLiteral("items"));
    // Absent items, or items that are not an array, skip the loop, and the order goes out with its
    // content unchanged.
    for (qsizetype i = 0; items && items->isArray() && i < items->size(); ++i) {
        OrderedJson &item = items->at(i);
        OrderedJson *product = item.isObject() ? item.find(QStringLiteral("product")) : nullptr;
        if (!product || !product->isObject())
            continue;
        const OrderedJson *config = product->find(QStringLiteral("config"));
        // A product without a config is left whole, including fields such as stock that are
        // removed from the others.
        if (!config || config->isNull())
            continue;
        const OrderedJson *dynamicPrice =
            config->isObject() ? config->find(QStringLiteral("dynamicPrice")) : nullptr;
        // Only a JSON true counts as dynamic pricing, and a measureType already on the product is
        // kept.
        if (dynamicPrice && dynamicPrice->kind() == OrderedJson::Kind::Bool && dynamicPrice->toBool() &&
            !product->find(QStringLiteral("measureType"))) {
            // Copied by value before the insert, because config points into the product and adding
            // a member may move what it points at.
            const OrderedJson measureType = (*config)[QStringLiteral("measureType")];
            product->insert(QStringLiteral("measureType"), measureType);
        }
        // Must come after the copy above, since config goes too and the pointers into it end here.
        // A product with stock and a config of dynamicPrice true and measureType "KG" ends up with
        // measureType "KG" and neither of those two.
        for (const char *key :
             {"config", "stock", "originalPrice", "sortOrder", "options", "printZone", "productMenuTags"})
            product->remove(QLatin1String(key));
    }
    return order->toJson();
}
