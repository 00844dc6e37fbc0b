/*
 * Helpers that turn ids, amounts, reply values and exceptions into text, build request options,
 * and let a coroutine wait for a payment dialog. Apart from that wait, they are plain functions
 * that keep no state between calls.
 */
#include "CartSupport.h"

#include "service/ApiError.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUuid>

#include <cmath>

Q_LOGGING_CATEGORY(lcCart, "vornex.cart")

namespace cart {

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString dollars(qint64 cents) {
    // Trailing zeros are dropped: 1250 gives "12.5" and 1200 gives "12".
    return QString::number(double(cents) / 100.0);
}

qint64 nearest(double x) {
    return std::llround(x);
}

QString textOf(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, undefined, arrays and objects all end here as an empty string.
    return {};
}

QString memberText(const QJsonObject &object, const QString &key) {
    return textOf(object.value(key));
}

QString errorText(const std::exception &e) {
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return api->message();
    return QString::fromUtf8(e.what());
}

bool toastedByClient(const std::exception &e) {
    const auto *api = dynamic_cast<const ApiError *>(&e);
    // An ApiError without a response, like any other exception type, gives false, which leaves the
    // toast to the caller.
    return api && api->hasResponse();
}

RequestOptions jsonBody(const OrderedJson &body, bool suppressErrorToast) {
    RequestOptions options;
    options.payload = body.toJson();
    options.suppressErrorToast = suppressErrorToast;
    return options;
}

QCoro::Task<> showPaymentDialog(UiServices &ui, QString name, QVariantMap arguments) {
    DialogOptions options;
    options.dismissible = false;
    // Waits for the dialog's own "closed" signal rather than through Dialogs::show, whose
    // awaiter releases its shared state twice when built with g++ 12.
    QPointer<Dialogs> dialogs(&ui.dialogs());
    const int id = dialogs->open(name, arguments, options);
    // An id of 0 skips the wait, and the loop also ends once the Dialogs object is gone. closed
    // reports every dialog, so another dialog's id means waiting again.
    while (id != 0 && dialogs) {
        auto closed = qCoro(dialogs.data(), &Dialogs::closed);
        const std::tuple<int, QVariant> result = co_await closed;
        if (std::get<0>(result) == id)
            break;
    }
}

} // namespace cart
