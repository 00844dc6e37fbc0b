#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// The USB printer plugin, called by method name: "getList" (a list of {"name"} maps),
// "connectPrinter" {"name"}, "printBytes" {"bytes"} and "close", the last three answering the
// integer 1 on success. A failed call throws PrintError.
class UsbPrinterChannel {
public:
    virtual ~UsbPrinterChannel() = default;
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) = 0;

    // libusb on Linux, the print spooler's raw mode on Windows.
    static std::unique_ptr<UsbPrinterChannel> createDefault();
};
