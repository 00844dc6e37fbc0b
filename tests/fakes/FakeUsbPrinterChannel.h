#pragma once

#include "service/printer/UsbPrinterChannel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The USB printer plugin as a recording fake: every call with its arguments, scripted replies
// (the integer 1 unless told otherwise) and calls that fail.
class FakeUsbPrinterChannel : public UsbPrinterChannel {
public:
    struct Call {
        QString method;
        QVariantMap arguments;
    };

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;

    QList<Call> calls;
    QHash<QString, QVariant> replies; // by method; "getList" defaults to an empty list
    QSet<QString> failing;            // methods whose call throws
    QVariantList printers;            // what "getList" answers unless replies has one

    // The bytes of every "printBytes" call, in order.
    [[nodiscard]] QList<QByteArray> printed() const;
    [[nodiscard]] QStringList methods() const;
};
