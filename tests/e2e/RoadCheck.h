#pragma once

#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace e2e {

// What a road left behind: the backend's orders and the requests it took, the kiosk's database
// rows, the printed documents (decoded text) and the station's messages.
struct RoadEvidence {
    using Rows = QList<QMap<QString, QString>>;
    QJsonArray backendOrders;
    QStringList backendRequests; // "METHOD path body"
    Rows orderRows;              // orders: uuid, amount, paymentStatus
    Rows transactionRows;        // transactions: uuid, orderId, status
    Rows syncJobRows;            // sync_jobs: type, action, status
    QStringList receipts;
    QStringList kitchenTickets;
    QStringList stationMessages;
};

// The facts a road must end with, compared one by one; each difference is named with what was
// expected and what was found.
class RoadCheck {
public:
    // The number of orders at the backend and in the database, each order there once.
    RoadCheck &orders(int count);
    RoadCheck &totalCents(qint64 cents);
    RoadCheck &paid(bool paid);
    RoadCheck &receipts(int count);
    RoadCheck &kitchenTickets(int count);
    // The sync jobs of the database as "TYPE/ACTION", in queue order.
    RoadCheck &syncJobs(QStringList jobs);
    // How many requests start with "METHOD path" (a path ending in "/" matches a prefix).
    RoadCheck &requests(const QString &methodAndPath, int count);
    RoadCheck &stationMessages(int atLeast);

    [[nodiscard]] QStringList differences(const RoadEvidence &evidence) const;

    // The amount on a receipt's total line ("Total ... 18.40"), empty when it has none.
    [[nodiscard]] static QString receiptTotal(const QString &receipt);

private:
    std::optional<int> m_orders;
    std::optional<qint64> m_total;
    std::optional<bool> m_paid;
    std::optional<int> m_receipts;
    std::optional<int> m_kitchenTickets;
    std::optional<QStringList> m_syncJobs;
    QList<QPair<QString, int>> m_requests;
    std::optional<int> m_stationMessages;
};

} // namespace e2e
