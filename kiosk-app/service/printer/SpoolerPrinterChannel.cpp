/*
 * Turns the plugin's named calls into Windows spooler calls. Each call becomes a job on a pool
 * limited to one thread, and the caller's coroutine resumes when the job is done. The printer
 * handle is shared by all jobs without a lock, which works because they run one after another. A
 * printer has to be opened before bytes can be written, and it stays open across writes until a
 * close or the next open.
 */
#ifdef _WIN32

#include "service/printer/UsbPrinterChannel.h"

#include "service/printer/PrinterLog.h"
#include "utils/print/PrintError.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QVariantList>
#include <QtConcurrent>

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

// Printers by name through the Windows print spooler, written as raw data so the bytes reach the
// printer untouched. The spooler blocks, so calls run on one worker thread, one at a time.
class SpoolerPrinterChannel : public UsbPrinterChannel {
public:
    SpoolerPrinterChannel() { m_worker.setMaxThreadCount(1); }
    // Jobs capture this and use the handle, so they must finish before the handle is closed and
    // the members go away.
    ~SpoolerPrinterChannel() override {
        m_worker.waitForDone();
        close();
    }

    QCoro::Task<QVariant> invokeMethod(QString method, QVariantMap arguments) override {
        using Outcome = std::pair<QVariant, QString>;
        // The job takes its own copies of the method and arguments. It returns a value paired with
        // an error text, where an empty text means the call went through.
        QFuture<Outcome> job = QtConcurrent::run(&m_worker, [this, method, arguments]() -> Outcome {
            if (method == QStringLiteral("getList"))
                return {list(), {}};
            if (method == QStringLiteral("connectPrinter"))
                return {open(arguments.value(QStringLiteral("name")).toString()), {}};
            if (method == QStringLiteral("printBytes"))
                return write(arguments.value(QStringLiteral("bytes")).toByteArray());
            if (method == QStringLiteral("close"))
                return {close(), {}};
            return {{}, QStringLiteral("unknown USB printer call ") + method};
        });
        const Outcome outcome = co_await job;
        // The error text becomes an exception only here, in the awaiting coroutine, so the job
        // itself does not throw PrintError across the thread boundary.
        if (!outcome.second.isEmpty())
            throw PrintError(outcome.second);
        co_return outcome.first;
    }

private:
    QVariantList list() {
        QVariantList result;
        DWORD needed = 0;
        DWORD count = 0;
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
        // This first call has no buffer and only reports how many bytes the list takes; zero means
        // there is nothing to list.
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
        if (needed == 0)
            return result;
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
            return result;
        // The entries hold pointers into the buffer, so each name is copied into a QString before
        // the buffer is freed.
        const auto *info = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            result.append(
                QVariantMap{{QStringLiteral("name"), QString::fromWCharArray(info[i].pPrinterName)}});
        return result;
    }

    int open(const QString &name) {
        // The old printer is released first. If the new one then fails to open, none is open and a
        // following write answers 0.
        close();
        std::wstring wide = name.toStdWString();
        HANDLE handle = nullptr;
        if (!OpenPrinterW(wide.data(), &handle, nullptr)) {
            qCWarning(lcPrinter) << "printer" << name << "cannot be opened:" << GetLastError();
            return 0;
        }
        m_handle = handle;
        return 1;
    }

    std::pair<QVariant, QString> write(const QByteArray &bytes) {
        // Writing without an open printer is answered with 0, not with an error text, so it does
        // not throw.
        if (!m_handle)
            return {0, {}};
        wchar_t docName[] = L"Vornex";
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W doc{docName, nullptr, dataType};
        if (StartDocPrinterW(m_handle, 1, reinterpret_cast<LPBYTE>(&doc)) == 0)
            return {{}, QStringLiteral("spooler refused the document")};
        bool ok = StartPagePrinter(m_handle);
        DWORD written = 0;
        // A short write counts as a failure too: 600 bytes written out of 1000 gives the error
        // below.
        ok = ok &&
             WritePrinter(m_handle, const_cast<char *>(bytes.constData()), DWORD(bytes.size()), &written) &&
             written == DWORD(bytes.size());
        // Page and document are ended even after a failed write, so the handle is not left inside
        // an unfinished document.
        EndPagePrinter(m_handle);
        EndDocPrinter(m_handle);
        if (!ok)
            return {{}, QStringLiteral("spooler write failed")};
        return {1, {}};
    }

    // Closing with no open printer also answers 1, so repeated closes are harmless.
    int close() {
        if (m_handle)
            ClosePrinter(m_handle);
        m_handle = nullptr;
        return 1;
    }

    QThreadPool m_worker;
    HANDLE m_handle = nullptr;
};

} // namespace

std::unique_ptr<UsbPrinterChannel> UsbPrinterChannel::createDefault() {
    return std::make_unique<SpoolerPrinterChannel>();
}

#endif
