#pragma once

#include "db/Value.h"
#include "models/OrderEnums.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class CartContext;

// The payment records of a held order: the backend's transaction (its body and post) and the
// local row that follows it until it completes.
class CartTransactions {
public:
    static inline const QString kOrderClient = QStringLiteral("VORNEX");

    explicit CartTransactions(CartContext &context)
        : m_context(context) {}

    [[nodiscard]] OrderedJson body(const QString &orderUuid, const QString &method, qint64 amount,
                                   const QString &device = kOrderClient) const;
    QCoro::Task<QJsonObject> post(OrderedJson body, bool suppressErrorToast = false);
    // A new INITIATED row in AUD.
    void insert(const QString &orderUuid, const QString &uuid, qint64 amount, Value<qint64> surcharge,
                Value<qint64> tradeFee, PaymentMethod method, bool withSyncJob);

private:
    CartContext &m_context;
};
