/*
 * Prepares and sends the backend's transaction request and writes the matching local row. body and
 * post are used together, while insert works apart from them and takes the transaction's id from
 * its caller.
 */
#include "CartTransactions.h"

#include "CartContext.h"
#include "CartSupport.h"
#include "db/AppDatabase.h"
#include "service/Services.h"

OrderedJson CartTransactions::body(const QString &orderUuid, const QString &method, qint64 amount,
                                   const QString &device) const {
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("storeId"), m_context.storeId());
    body.insert(QStringLiteral("paymentMethod"), method);
    body.insert(QStringLiteral("orderId"), orderUuid);
    body.insert(QStringLiteral("currency"), QStringLiteral("AUD"));
    body.insert(QStringLiteral("amount"), amount);
    body.insert(QStringLiteral("device"), device);
    return body;
}

// The body is taken by value so that the coroutine owns it. A failed request throws out of the
// await to the caller, as payLater relies on when it falls back to its local id.
QCoro::Task<QJsonObject> CartTransactions::post(OrderedJson body, bool suppressErrorToast) {
    const QString path = Services::path(
        {QStringLiteral("store"), QStringLiteral("v2"), m_context.storeId(), QStringLiteral("transaction")});
    const RequestOptions options = cart::jsonBody(body, suppressErrorToast);
    const QJsonObject reply = co_await m_context.services().requestObject(HttpMethod::Post, path, options);
    co_return reply;
}

// Records a payment that has only begun: the status is INITIATED and finishedAt stays unset,
// unlike the row payLater writes, which is SUCCEEDED from the start.
void CartTransactions::insert(const QString &orderUuid, const QString &uuid, qint64 amount,
                              Value<qint64> surcharge, Value<qint64> tradeFee, PaymentMethod method,
                              bool withSyncJob) {
    TransactionsCompanion row;
    row.uuid = uuid;
    row.orderId = orderUuid;
    row.createdAt = m_context.now();
    row.amount = amount;
    row.surcharge = std::move(surcharge);
    row.tradeFee = std::move(tradeFee);
    row.method = method;
    row.status = TransactionStatus::INITIATED;
    row.currency = Currency::AUD;
    m_context.database().insertTransaction(row, withSyncJob);
}
