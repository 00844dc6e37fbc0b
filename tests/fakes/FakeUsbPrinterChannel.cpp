/*
 * Logs each call and then answers it by precedence: a scripted failure, a scripted reply, the
 * printer list, or 1.
 */
#include "FakeUsbPrinterChannel.h"

#include "utils/print/PrintError.h"

#include <QCoroTimer>
#include <QStringList>

QCoro::Task<QVariant> FakeUsbPrinterChannel::invokeMethod(QString method, QVariantMap arguments) {
    // Suspends the coroutine briefly, so the caller gets its answer through the event loop.
    if (answerLater)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (method == QStringLiteral("connectPrinter"))
        m_opened = arguments.value(QStringLiteral("name")).toString();
    // Logged between the two name changes: connectPrinter carries the name it opens and close the
    // one it closes. Calls that throw below are logged too, so printed() includes failed prints.
    calls.append({method, arguments, m_opened});
    if (method == QStringLiteral("close"))
        m_opened.clear();
    if (failing.contains(method))
        throw PrintError(QStringLiteral("fake USB call failed: ") + method);
    if (replies.contains(method))
        co_return replies.value(method);
    if (method == QStringLiteral("getList"))
        co_return printers;
    co_return QVariant(1);
}

QList<QByteArray> FakeUsbPrinterChannel::printed() const {
    QList<QByteArray> out;
    for (const Call &call : calls) {
        if (call.method == QStringLiteral("printBytes"))
            out.append(call.arguments.value(QStringLiteral("bytes")).toByteArray());
    }
    return out;
}

QStringList FakeUsbPrinterChannel::methods() const {
    QStringList out;
    for (const Call &call : calls)
        out.append(call.method);
    return out;
}
