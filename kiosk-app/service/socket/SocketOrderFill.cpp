/*
 * Patches a station order in place and reports the path of each field it changed. Four integer
 * fields come first, replaced when the station's value is no usable whole number. Then each
 * transaction with an unknown payment method gets the one of the sent transaction with the same
 * uuid, or else the method of the sale.
 */
#include "service/socket/SocketOrderFill.h"

#include "utils/json/EnumText.h"

#include <QJsonArray>

#include <cmath>

namespace {
// What the order reader takes as a required integer: a finite whole number in range.
bool isWholeNumber(const QJsonValue &v) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Below 2^53 a double holds whole numbers exactly. 12.5 fails here, and the text "12" has
    // failed above.
    return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0;
}

bool isKnownMethod(const QJsonValue &v) {
    // An absent or null method counts as known, so it stays unset and is not filled.
    return v.isUndefined() || v.isNull() || (v.isString() && EnumText<PaymentMethod>::fromName(v.toString()));
}

std::optional<PaymentMethod> sentMethod(const Order &sent, const QJsonObject &tx,
                                        std::optional<PaymentMethod> method) {
    const QString uuid = tx.value(QLatin1String("uuid")).toString();
    for (const Transaction &t : sent.transactions) {
        // An empty uuid matches nothing; otherwise two transactions without one would pass for the
        // same.
        if (t.method && !uuid.isEmpty() && t.uuid == uuid)
            return t.method;
    }
    return method;
}
} // namespace

QStringList SocketOrderFill::fill(QJsonObject &stationOrder, const Order &sent,
                                  std::optional<PaymentMethod> method) {
    QStringList filled;
    const std::pair<const char *, qint64> totals[] = {{"amount", sent.amount},
                                                      {"subtotal", sent.subtotal},
                                                      {"orderNumber", sent.orderNumber},
                                                      {"gstAmount", sent.gstAmount}};
    for (const auto &[key, value] : totals) {
        const QString name = QString::fromLatin1(key);
        if (!isWholeNumber(stationOrder.value(name))) {
            stationOrder.insert(name, value);
            filled << name;
        }
    }
    const QJsonValue txs = stationOrder.value(QLatin1String("transactions"));
    if (!txs.isArray())
        return filled;
    QJsonArray list = txs.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject tx = list.at(i).toObject();
        if (!list.at(i).isObject() || isKnownMethod(tx.value(QLatin1String("method"))))
            continue;
        const std::optional<PaymentMethod> known = sentMethod(sent, tx, method);
        if (!known)
            continue;
        tx.insert(QStringLiteral("method"), EnumText<PaymentMethod>::name(*known));
        // The array hands out copies, so the changed transaction has to be put back, as does the
        // list after the loop.
        list[i] = tx;
        filled << QStringLiteral("transactions[%1].method").arg(i);
    }
    stationOrder.insert(QStringLiteral("transactions"), list);
    return filled;
}
