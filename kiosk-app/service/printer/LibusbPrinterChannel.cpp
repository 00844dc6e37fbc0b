/*
 * Drives a USB printer through libusb behind a small interface of named calls. invokeMethod runs
 * each call as a job on a pool limited to one thread, so the context, handle and endpoint are used
 * by one job at a time and need no lock. Failures leave the job as text and are thrown as
 * PrintError to the awaiting caller. "getList" supplies the names that "connectPrinter" accepts,
 * and "printBytes" needs a successful "connectPrinter" first. The context is created by the first
 * call and lives until the destructor.
 */
#ifndef _WIN32

#include "service/printer/LibusbPrinterChannel.h"

#include "service/printer/PrinterLog.h"
#include "utils/print/PrintError.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <libusb.h>

namespace {

constexpr int kPrinterClass = 7;
constexpr int kChunk = 16 * 1024;

// Index 0 means the device has no such string. A failed read returns a negative count and gives an
// empty string as well.
QString stringDescriptor(libusb_device_handle *handle, uint8_t index) {
    if (!handle || index == 0)
        return {};
    unsigned char buffer[256] = {};
    const int n = libusb_get_string_descriptor_ascii(handle, index, buffer, sizeof buffer);
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char *>(buffer), n).trimmed() : QString();
}

// A stable name: the product string when the device lets us read it, then vendor:product ids.
QString deviceName(libusb_device *device, const libusb_device_descriptor &desc) {
    // A device that cannot be opened, for example for lack of permission, is still named by its
    // ids. open() compares against this same text, so a change of format makes names saved earlier
    // stop matching.
    libusb_device_handle *handle = nullptr;
    QString product;
    if (libusb_open(device, &handle) == 0) {
        product = stringDescriptor(handle, desc.iProduct);
        libusb_close(handle);
    }
    // Four lower-case hex digits each, padded with zeros: ids 0x1a2b and 3 give "1a2b:0003".
    const QString ids = QStringLiteral("%1:%2")
                            .arg(desc.idVendor, 4, 16, QChar(u'0'))
                            .arg(desc.idProduct, 4, 16, QChar(u'0'));
    return (product.isEmpty() ? QStringLiteral("USB Printer") : product) + QStringLiteral(" [") + ids + u']';
}

// The first printer-class interface with a bulk OUT endpoint: {interface, endpoint}, or -1.
std::pair<int, unsigned char> printerInterface(libusb_device *device) {
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || !config)
        return {-1, 0};
    std::pair<int, unsigned char> found{-1, 0};
    // The `found` test in both outer loops ends the search at the first match, since the `break`
    // below leaves only the endpoint loop.
    for (int i = 0; i < config->bNumInterfaces && found.first < 0; ++i) {
        for (int a = 0; a < config->interface[i].num_altsetting && found.first < 0; ++a) {
            const libusb_interface_descriptor &alt = config->interface[i].altsetting[a];
            if (alt.bInterfaceClass != kPrinterClass)
                continue;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor &ep = alt.endpoint[e];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK &&
                    (ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_OUT) {
                    // Takes the interface's own number, not the loop index, because that is what
                    // libusb_claim_interface expects.
                    found = {alt.bInterfaceNumber, ep.bEndpointAddress};
                    break;
                }
            }
        }
    }
    // `alt` and `ep` point into this descriptor; `found` holds copied numbers and stays valid
    // after it is freed.
    libusb_free_config_descriptor(config);
    return found;
}

} // namespace

LibusbPrinterChannel::LibusbPrinterChannel(std::chrono::milliseconds transferTimeout)
    : m_transferTimeout(transferTimeout) {
    // One thread runs the jobs one after another in the order they were queued.
    m_worker.setMaxThreadCount(1);
}

// The jobs use `this`, so they must finish before anything is torn down. The handle belongs to the
// context and is closed before libusb_exit.
LibusbPrinterChannel::~LibusbPrinterChannel() {
    m_worker.waitForDone();
    close();
    if (m_context)
        libusb_exit(m_context);
}

// Method and arguments are copied into the job, which runs on another thread. An empty second
// value in the outcome means success. A reply of 0 is not an error here: callers must check it
// after "connectPrinter" and "printBytes".
QCoro::Task<QVariant> LibusbPrinterChannel::invokeMethod(QString method, QVariantMap arguments) {
    using Outcome = std::pair<QVariant, QString>; // reply, or the failure's text
    QFuture<Outcome> job = QtConcurrent::run(&m_worker, [this, method, arguments]() -> Outcome {
        try {
            if (!ensureContext())
                return {{}, QStringLiteral("USB is not available")};
            if (method == QStringLiteral("getList"))
                return {list(), {}};
            if (method == QStringLiteral("connectPrinter"))
                return {open(arguments.value(QStringLiteral("name")).toString()), {}};
            if (method == QStringLiteral("printBytes"))
                return {write(arguments.value(QStringLiteral("bytes")).toByteArray()), {}};
            if (method == QStringLiteral("close"))
                return {close(), {}};
            return {{}, QStringLiteral("unknown USB printer call ") + method};
        } catch (const std::exception &e) {
            return {{}, QString::fromUtf8(e.what())};
        }
    });
    const Outcome outcome = co_await job;
    if (!outcome.second.isEmpty())
        throw PrintError(outcome.second);
    co_return outcome.first;
}

// Runs inside the job, so creation needs no lock. After a failure the pointer is reset to null,
// and the next call tries again.
bool LibusbPrinterChannel::ensureContext() {
    if (m_context)
        return true;
    const int rc = libusb_init(&m_context);
    if (rc != 0) {
        qCWarning(lcPrinter) << "libusb init failed:" << libusb_error_name(rc);
        m_context = nullptr;
        return false;
    }
    return true;
}

QVariantList LibusbPrinterChannel::list() {
    QVariantList result;
    libusb_device **devices = nullptr;
    // On failure the count is negative and `devices` stays null, so the loop is skipped and the
    // list comes back empty.
    const ssize_t count = libusb_get_device_list(m_context, &devices);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc{};
        // Devices without a printer interface are dropped before deviceName, which would open them
        // to read their name.
        if (libusb_get_device_descriptor(devices[i], &desc) != 0 || printerInterface(devices[i]).first < 0)
            continue;
        result.append(QVariantMap{{QStringLiteral("name"), deviceName(devices[i], desc)}});
    }
    if (devices)
        libusb_free_device_list(devices, 1);
    return result;
}

// Returns 1 when connected, 0 when the printer is not found or cannot be opened. The previous
// printer is closed first, so a failed attempt leaves none connected. Two devices of the same
// model can share a name; the first in the list is then taken.
int LibusbPrinterChannel::open(const QString &name) {
    close();
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &devices);
    int result = 0;
    for (ssize_t i = 0; i < count && !m_handle; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(devices[i], &desc) != 0)
            continue;
        const auto [iface, endpoint] = printerInterface(devices[i]);
        if (iface < 0 || deviceName(devices[i], desc) != name)
            continue;
        libusb_device_handle *handle = nullptr;
        int rc = libusb_open(devices[i], &handle);
        if (rc == 0) {
            // Must come before the claim: a kernel printer driver may hold the interface, and this
            // lets libusb detach it on claiming and put it back on release. The result is not
            // checked because the claim shows whether it worked.
            libusb_set_auto_detach_kernel_driver(handle, 1);
            rc = libusb_claim_interface(handle, iface);
            if (rc != 0)
                libusb_close(handle);
        }
        if (rc != 0) {
            qCWarning(lcPrinter) << "USB printer" << name << "cannot be opened:" << libusb_error_name(rc);
            break;
        }
        // Set only after a successful claim, so a non-null m_handle means that the interface and
        // endpoint are valid too.
        m_handle = handle;
        m_interface = iface;
        m_endpoint = endpoint;
        result = 1;
    }
    // The 1 also drops the list's device references; an open handle keeps its own, so m_handle
    // stays usable.
    if (devices)
        libusb_free_device_list(devices, 1);
    return result;
}

// Returns 0 without a printer and 1 once the whole buffer has been sent; empty input counts as
// sent.
int LibusbPrinterChannel::write(const QByteArray &bytes) {
    if (!m_handle)
        return 0;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // 40000 bytes go out as 16384, 16384 and 7232. The time-out applies to each piece, not to
        // the whole print.
        const int chunk = int(std::min<qsizetype>(kChunk, bytes.size() - offset));
        int sent = 0;
        const int rc = libusb_bulk_transfer(
            m_handle, m_endpoint,
            reinterpret_cast<unsigned char *>(const_cast<char *>(bytes.constData() + offset)), chunk, &sent,
            unsigned(m_transferTimeout.count()));
        if (sent <= 0) // a time-out that moved some bytes is retried with the rest
            throw PrintError(QStringLiteral("USB write failed: ") +
                             QString::fromLatin1(libusb_error_name(rc)));
        // At least 1 at this point, so the loop must end. If only 4096 of 16384 bytes moved, the
        // next pass continues right after those 4096.
        offset += sent;
    }
    return 1;
}

// May be called with nothing open and then still returns 1. The interface is released while the
// handle is valid, and clearing the handle makes write() return 0.
int LibusbPrinterChannel::close() {
    if (!m_handle)
        return 1;
    libusb_release_interface(m_handle, m_interface);
    libusb_close(m_handle);
    m_handle = nullptr;
    m_interface = -1;
    return 1;
}

// Touches no USB device yet; libusb is started by the first invokeMethod call.
std::unique_ptr<UsbPrinterChannel> UsbPrinterChannel::createDefault() {
    return std::make_unique<LibusbPrinterChannel>();
}

#endif
