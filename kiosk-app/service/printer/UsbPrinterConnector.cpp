/*
 * Translates connect, send, disconnect and discovery into named plugin calls and reduces the
 * replies to plain results. For the first three, an exception from the plugin is logged and
 * becomes false. The open printer lives in the plugin, so connect has to come before send.
 */
#include "service/printer/UsbPrinterConnector.h"

#include "service/printer/PrinterLog.h"

#include <QVariantList>

UsbPrinterConnector::UsbPrinterConnector(std::unique_ptr<UsbPrinterChannel> channel)
    : m_channel(std::move(channel)) {}

// The type is checked as well as the value, because a QVariant holding true or the text "1" would
// also convert to 1.
bool UsbPrinterConnector::isSuccess(const QVariant &reply) {
    const int type = reply.typeId();
    return (type == QMetaType::Int || type == QMetaType::LongLong) && reply.toLongLong() == 1;
}

QCoro::Task<bool> UsbPrinterConnector::connect(UsbPrinterInput input) {
    try {
        QVariantMap arguments;
        // The default applies only when no name was given; an empty name that was given is passed
        // on as it is.
        arguments.insert(QStringLiteral("name"), input.name.value_or(m_defaultName));
        const QVariant reply = co_await m_channel->invokeMethod(QStringLiteral("connectPrinter"), arguments);
        co_return isSuccess(reply);
    } catch (const std::exception &e) {
        qCDebug(lcPrinter) << "USB connect failed:" << e.what();
    }
    co_return false;
}

QCoro::Task<bool> UsbPrinterConnector::send(QByteArray bytes) {
    bool failed = false;
    try {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("bytes"), bytes);
        const QVariant reply = co_await m_channel->invokeMethod(QStringLiteral("printBytes"), arguments);
        co_return isSuccess(reply);
    } catch (const std::exception &e) {
        qCDebug(lcPrinter) << "USB send failed:" << e.what();
        // C++ does not allow co_await inside a catch block, so the failure is noted here and the
        // close is awaited afterwards. A reply other than 1 returns above without closing.
        failed = true;
    }
    if (failed) {
        try {
            co_await m_channel->invokeMethod(QStringLiteral("close"), QVariantMap());
        } catch (const std::exception &e) {
            qCDebug(lcPrinter) << "USB close after a failed send failed:" << e.what();
        }
    }
    co_return false;
}

QCoro::Task<bool> UsbPrinterConnector::disconnect() {
    try {
        const QVariant reply = co_await m_channel->invokeMethod(QStringLiteral("close"), QVariantMap());
        co_return isSuccess(reply);
    } catch (const std::exception &e) {
        qCDebug(lcPrinter) << "USB close failed:" << e.what();
    }
    co_return false;
}

// Nothing is caught here, so a failed list call throws to the caller instead of looking like an
// empty list.
QCoro::Task<QList<PrinterDevice>> UsbPrinterConnector::discovery() {
    const QVariant reply = co_await m_channel->invokeMethod(QStringLiteral("getList"), QVariantMap());
    QList<PrinterDevice> devices;
    for (const QVariant &entry : reply.toList()) {
        const QVariant name = entry.toMap().value(QStringLiteral("name"));
        if (name.typeId() == QMetaType::QString)
            devices.append({name.toString()});
    }
    co_return devices;
}
