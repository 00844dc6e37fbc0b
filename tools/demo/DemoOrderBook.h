#pragma once

#include "DemoRestaurant.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The orders and transactions the demo backend has taken, in the backend's reply forms. Orders
// are built from the kiosk's order request against the restaurant's catalogue; a card or wallet
// payment is approved by its callback, a Windcave one after a few polls.
class DemoOrderBook {
public:
    using Clock = std::function<QDateTime()>;

    explicit DemoOrderBook(const DemoRestaurant &restaurant, Clock clock = &QDateTime::currentDateTime);

    // POST order: the created order, or an error text for a request it cannot take.
    [[nodiscard]] std::variant<QJsonObject, QString> createOrder(const QJsonObject &request);
    // PUT order lines: the updated order, or none for an unknown order.
    [[nodiscard]] std::optional<QJsonObject> addItems(const QString &uuid, const QJsonObject &request);
    [[nodiscard]] bool setStatus(const QString &uuid, const QString &action);
    [[nodiscard]] std::optional<QJsonObject> order(const QString &uuid) const;
    // Newest first, filtered as the page list request asks.
    [[nodiscard]] QJsonArray orders(const QString &status, const QString &paymentStatus,
                                    const QString &type) const;

    [[nodiscard]] std::variant<QJsonObject, QString> createTransaction(const QJsonObject &request,
                                                                       const QString &baseUrl);
    // A callback, override or approval: the transaction succeeds and its order is paid.
    [[nodiscard]] bool approve(const QString &transactionId, const QString &receipt = {});
    // Windcave polling: INITIATED with the station's display until the third poll, then SUCCEEDED.
    [[nodiscard]] std::optional<QJsonObject> pollTransaction(const QString &transactionId);
    [[nodiscard]] bool pressButton(const QString &transactionId, const QString &button);

    static constexpr int kWindcavePollsToApprove = 3;

    // The kiosk makes HuePay and Pyng payments at the wallets itself: no wallet payload here.
    void setDirectWallets(bool direct) { m_directWallets = direct; }
    // The demo station declines Windcave payments instead of approving them.
    void setWindcaveDeclines(bool declines) { m_windcaveDeclines = declines; }

private:
    struct Txn {
        QJsonObject json;
        int polls = 0;
        bool cancelled = false;
    };
    QJsonObject orderLine(const QJsonObject &item) const;
    [[nodiscard]] qint64 nowMs() const { return m_clock().toMSecsSinceEpoch(); }
    void recompute(QJsonObject &order) const;

    const DemoRestaurant &m_restaurant;
    Clock m_clock;
    int m_nextNumber = 1;
    bool m_directWallets = false;
    bool m_windcaveDeclines = false;
    QList<QString> m_orderIds;
    QHash<QString, QJsonObject> m_orders;
    QHash<QString, Txn> m_transactions;
};
