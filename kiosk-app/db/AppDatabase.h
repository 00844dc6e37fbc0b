#pragma once

#include "db/DunmereOrderItems.h"
#include "db/DunmereOrders.h"
#include "db/ModificationEvents.h"
#include "db/ModificationEventsCompanion.h"
#include "db/OrderItems.h"
#include "db/OrderItemsCompanion.h"
#include "db/OrderSummary.h"
#include "db/Orders.h"
#include "db/OrdersCompanion.h"
#include "db/SyncJobs.h"
#include "db/SyncJobsCompanion.h"
#include "db/Transactions.h"
#include "db/TransactionsCompanion.h"
#include "models/ModificationEvent.h"
#include "models/Order.h"
#include "models/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RowReader;

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// The kiosk's one database: orders, lines, payment transactions, modification events and the
// offline sync queue in one SQLite file at schema version 3. Synchronous on the calling thread;
// the file is opened by the first statement. Every failure throws DatabaseError (or its
// DataValidationError), and a write that fails leaves nothing behind.
class AppDatabase {
public:
    static constexpr int schemaVersion = 3;
    using Clock = std::function<QDateTime()>;

    // clock stamps queued sync jobs; the current local time unless a test gives one.
    explicit AppDatabase(QString filePath = defaultPath(), Clock clock = {});
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // "ruzuvuri.sqlite" in the documents folder; empty when the platform reports no such folder.
    static QString defaultPath();
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    // Ends the connection; every later statement fails.
    void close();

    [[nodiscard]] const Orders &orders() const { return m_orders; }
    [[nodiscard]] const OrderItems &orderItems() const { return m_orderItems; }
    [[nodiscard]] const Transactions &transactions() const { return m_transactions; }
    [[nodiscard]] const SyncJobs &syncJobs() const { return m_syncJobs; }
    [[nodiscard]] const DunmereOrderItems &dunmereOrderItems() const { return m_dunmereOrderItems; }
    [[nodiscard]] const ModificationEvents &modificationEvents() const { return m_modificationEvents; }
    [[nodiscard]] const DunmereOrders &dunmereOrders() const { return m_dunmereOrders; }

    // Orders and transactions.
    QList<Order> getOrders(const QDateTime &start, const QDateTime &end,
                           const QList<PaymentStatus> &statuses);
    // The same orders as getOrders, in the same order, with only what the day's list shows.
    QList<OrderSummary> getOrderSummaries(const QDateTime &start, const QDateTime &end,
                                          const QList<PaymentStatus> &statuses);
    std::optional<Order> getOrderById(const QString &uuid);
    Order insertOrder(const OrdersCompanion &order, const QList<OrderItemsCompanion> &items,
                      bool offlineMode);
    Order updateOrder(const OrdersCompanion &order, const QString &uuid, bool isOfflineMode = false);
    void insertTransaction(const TransactionsCompanion &tx, bool isOffline = false);
    // Without a receipt the one stored earlier is kept.
    void completeTransaction(const QString &uuid, const QDateTime &finishedAt,
                             const std::optional<QString> &eftposReceipt, bool isOfflineMode = false);
    void storeTxEftposReceipt(const QString &uuid, const std::optional<QString> &eftposReceipt);
    QList<Transaction> getTransactionsByOrderId(const QString &orderId);
    Order updateOrderFromAPI(const OrdersCompanion &order, const QString &uuid,
                             const QList<OrderItemsCompanion> &items = {},
                             const QList<ModificationEventsCompanion> &events = {});
    QList<ModificationEvent> getEventByOrderId(const QString &orderId);

    // The offline sync queue.
    QList<SyncJobDB> getPendingSyncJobs();
    void updateSyncJobSyncedTimes(const QString &uuid, qint64 count);
    void updateSyncJobStatus(const QString &uuid);
    int deleteSyncJob(const QString &uuid);

    // Runs f inside one SQLite transaction: commit when it returns, roll back everything when it
    // throws, and rethrow unchanged. Called inside another, it becomes a savepoint of the outer
    // one, so a failed inner write leaves nothing even when the outer caller carries on.
    template<typename F>
    auto transaction(F &&f) -> decltype(f()) {
        TransactionScope scope(*this);
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            scope.commit();
        } else {
            auto result = f();
            scope.commit();
            return result;
        }
    }

private:
    class Query;
    class TransactionScope {
    public:
        explicit TransactionScope(AppDatabase &db);
        ~TransactionScope();
        TransactionScope(const TransactionScope &) = delete;
        TransactionScope &operator=(const TransactionScope &) = delete;
        void commit();

    private:
        AppDatabase &m_db;
        int m_level = 0; // 0: the SQLite transaction itself; above: a savepoint inside it
        bool m_done = false;
    };

    SQLite::Database &connection();
    void _openConnection();
    void useDurableCommits(SQLite::Database &db);
    void migration(SQLite::Database &db, int from);
    SQLite::Statement &prepare(const QString &sql);
    int execute(const QString &sql, const QList<SqlValue> &params = {});

    // stored, when given, reads the row as written.
    void insertRow(const TableInfo &table, const QList<ColumnValue> &values,
                   const std::function<void(const RowReader &)> &stored = {});
    void insertOrUpdateRow(const TableInfo &table, const QList<ColumnValue> &values);
    int updateRow(const TableInfo &table, const QList<ColumnValue> &values, const QString &key);
    void queueSyncJob(SyncJobType type, SyncJobAction action, const QString &payload);
    std::optional<TransactionDB> transactionRow(const QString &uuid);
    Order requireOrder(const QString &uuid);

    QString m_filePath;
    Clock m_clock;
    Orders m_orders;
    OrderItems m_orderItems;
    Transactions m_transactions;
    SyncJobs m_syncJobs;
    DunmereOrderItems m_dunmereOrderItems;
    ModificationEvents m_modificationEvents;
    DunmereOrders m_dunmereOrders;

    std::unique_ptr<SQLite::Database> m_db;
    // Prepared statements by SQL text; cleared before the connection goes.
    QHash<QString, std::shared_ptr<SQLite::Statement>> m_statements;
    std::optional<QString> m_migrationFailure;
    bool m_closed = false;
    int m_transactionDepth = 0;
};
