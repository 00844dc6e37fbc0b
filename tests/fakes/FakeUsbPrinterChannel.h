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
        QString opened; // the printer the plugin had open when the call ran
    };

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;

    QList<Call> calls;
    QHash<QString, QVariant> replies; // by method; "getList" defaults to an empty list
    QSet<QString> failing;            // methods whose call throws
    QVariantList printers;            // what "getList" answers unless replies has one
    // Like the real plugin, answer on a later turn of the event loop, so runs can interleave.
    bool answerLater = false;

    // The bytes of every "printBytes" call, in order.
    [[nodiscard]] QList<QByteArray> printed() const;
    [[nodiscard]] QStringList methods() const;

private:
    QString m_opened;
};
