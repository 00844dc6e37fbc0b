#pragma once

#ifndef _WIN32

#include "service/printer/UsbPrinterChannel.h"

#include <QByteArray>
#include <QThreadPool>
#include <QVariantList>

#include <chrono>

struct libusb_context;
struct libusb_device_handle;

// USB printers through libusb: devices with a printer-class interface, written with bulk
// transfers. libusb blocks, so every call runs on one worker thread of its own, one at a time.
class LibusbPrinterChannel : public UsbPrinterChannel {
public:
    explicit LibusbPrinterChannel(std::chrono::milliseconds transferTimeout = std::chrono::seconds(5));
    ~LibusbPrinterChannel() override;

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override;

private:
    // All of these run on the worker thread.
    bool ensureContext();
    QVariantList list();
    int open(const QString &name);
    int write(const QByteArray &bytes);
    int close();

    std::chrono::milliseconds m_transferTimeout;
    QThreadPool m_worker;
    libusb_context *m_context = nullptr;
    libusb_device_handle *m_handle = nullptr;
    int m_interface = -1;
    unsigned char m_endpoint = 0;
};

#endif
