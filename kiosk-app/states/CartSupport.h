#pragma once

#include "service/Services.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>

#include <exception>

class UiServices;

Q_DECLARE_LOGGING_CATEGORY(lcCart)

// Small pieces the cart's helpers share: ids, reply members, error texts, request bodies and the
// payment dialogs' names.
namespace cart {

inline const QString kEftposDialog = QStringLiteral("EftposPaymentConfirmDialog");
inline const QString kAnzDialog = QStringLiteral("AnzTransactionDialog");
inline const QString kWindcaveDialog = QStringLiteral("WindcavePaymentDialog");
inline const QString kLinklyDialog = QStringLiteral("LinklyCloudTXDialog");
inline const QString kQrDialog = QStringLiteral("QrCodePayDialog");
inline const QString kHuepayDialog = QStringLiteral("HuepayQrCodePayDialog");
inline const QString kPyngDialog = QStringLiteral("PyngQrCodePayDialog");
inline const QString kUnavailablePage = QStringLiteral("PaymentUnavailablePage");

QString newUuid();
QString dollars(qint64 cents);
// Whole number nearest to x, halves away from zero.
qint64 nearest(double x);
QString textOf(const QJsonValue &value);
// A reply member as text, empty when it is absent or null.
QString memberText(const QJsonObject &object, const QString &key);
QString errorText(const std::exception &e);
// Whether the backend client has already toasted this failure (a reply with an error status).
bool toastedByClient(const std::exception &e);
RequestOptions jsonBody(const OrderedJson &body, bool suppressErrorToast = false);

// Opens a payment dialog that only its own buttons close and waits until it has closed.
QCoro::Task<> showPaymentDialog(UiServices &ui, QString name, QVariantMap arguments);

// Resets a flag when the scope ends, also when a coroutine ends by throwing.
class FlagGuard {
public:
    explicit FlagGuard(bool &flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace cart
