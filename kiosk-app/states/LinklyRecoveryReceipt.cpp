/*
 * Lays out a plain-text slip for a card payment as a list of lines joined with line feeds. An
 * empty result object gives a short form made from the caller's own reference and status; a filled
 * one gives the reference, the amount and an approved or declined line read from the object
 * itself. Fields are looked up in two spellings and turned into text by textOf. No state is kept,
 * and a field that is absent or of the wrong type drops its line or takes a default.
 */
#include "LinklyRecoveryReceipt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace {
const QString kRule = QStringLiteral("------------------------");

// The capitalised key first, then the lower-case one.
QJsonValue either(const QJsonObject &o, const char *upper, const char *lower) {
    // Only an absent key falls through to the second spelling. A capitalised key that holds null
    // wins, and build then treats that null as no value.
    const QJsonValue v = o.value(QLatin1String(upper));
    return v.isUndefined() ? o.value(QLatin1String(lower)) : v;
}

QString dollars(qint64 cents) {
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    // The sign comes off first because % keeps the sign of a negative number. -1205 becomes 1205,
    // then 12 and 05, giving "-$12.05".
    const qint64 a = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("$%1.%2").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

namespace LinklyRecoveryReceipt {

QString textOf(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 2 to the power 53 a double holds whole numbers exactly, so the cast loses nothing:
        // 42.0 prints as "42". Larger or fractional values keep 17 significant digits.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QString build(const QJsonObject &result, const QString &txnRef, const QString &status, const QDateTime &at) {
    QStringList lines{kRule, QStringLiteral(" *** RECOVERY RESULT ***"), QString(),
                      at.toString(QStringLiteral("HH:mm:ss dd/MM/yy")), QString()};
    if (result.isEmpty()) {
        if (!txnRef.isEmpty())
            lines << QStringLiteral("TxnRef: ") + txnRef << QString();
        lines << QStringLiteral("Transaction Status: ") +
                     (status.isEmpty() ? QStringLiteral("UNKNOWN") : status)
              << QString();
    } else {
        const QString ref = textOf(either(result, "TxnRef", "txnRef"));
        // textOf gives an empty string for an absent field and "null" for a JSON null; neither may
        // print as a reference.
        if (!ref.isEmpty() && ref != QLatin1String("null"))
            lines << QStringLiteral("TxnRef: ") + ref << QString();
        const QJsonValue amount = either(result, "AmtPurchase", "amtPurchase");
        const double cents = amount.toDouble(std::nan(""));
        // The bound keeps llround well inside qint64. An amount of 1250 without a type prints
        // "PURCHASE    AUD    $12.50"; a number sent as a string prints no amount line.
        if (amount.isDouble() && std::isfinite(cents) && std::fabs(cents) < 1e15) {
            const QJsonValue type = either(result, "TxnType", "txnType");
            const QString typeText =
                type.isUndefined() || type.isNull() ? QStringLiteral("PURCHASE") : textOf(type);
            lines << typeText + QStringLiteral("    AUD    ") + dollars(qint64(std::llround(cents)));
        }
        lines << QString();
        const QJsonValue code = either(result, "ResponseCode", "responseCode");
        const QString codeText = code.isUndefined() || code.isNull() ? QString() : textOf(code);
        // Only a JSON true approves. An absent field, a number or the string "true" reads as
        // declined.
        const bool approved = either(result, "Success", "success").toBool(false);
        lines << (approved ? QStringLiteral("APPROVED - ") : QStringLiteral("DECLINED - ")) + codeText;
    }
    lines << kRule;
    return lines.join(QLatin1Char('\n'));
}

} // namespace LinklyRecoveryReceipt
