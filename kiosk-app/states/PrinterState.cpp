/*
 * Keeps the list of configured printers in memory and mirrors it in the preferences as one JSON
 * text. The constructor loads it; adding, updating and removing each change the list, save it
 * whole and then emit changed, so listeners are told after the save. The USB greeting works on its
 * own copy of the list.
 */
#include "states/PrinterState.h"

#include "states/AppRoot.h"

#include "printing/Generator.h"
#include "service/printer/PrinterLog.h"
#include "service/printer/PrinterManager.h"
#include "utils/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

PrinterState::PrinterState(Preferences &prefs, PrinterManager *manager, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_manager(manager) {
    _loadPrinters();
}

void PrinterState::_loadPrinters() {
    const std::optional<QString> text = m_prefs.getString(QString::fromLatin1(kPreferenceKey));
    if (!text)
        return;
    // Records are gathered here and assigned at the end, so text that cannot be read as a whole
    // leaves m_printers untouched.
    QList<CustomerPrinter> loaded;
    try {
        const JsonReader root = JsonReader::parse(text->toUtf8());
        const QJsonArray list = root.array(QStringLiteral("printers"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            // One unreadable record costs that record, not the whole list.
            const QString path = QStringLiteral("printers[%1]").arg(i);
            try {
                if (!list.at(i).isObject())
                    throw JsonReadError(path, QStringLiteral("expected object, got ") +
                                                  JsonReader::typeName(list.at(i)));
                // A record that throws is left out, and later indexes move down: if printers[0]
                // fails, printers[1] becomes index 0. The stored text keeps the bad record until
                // the next save rewrites the list without it.
                loaded.append(CustomerPrinter::fromJson(JsonReader(list.at(i).toObject(), path)));
            } catch (const std::exception &e) {
                qCWarning(lcPrinter).noquote() << "Error loading printers: " + QString::fromUtf8(e.what());
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcPrinter).noquote() << "Error loading printers: " + QString::fromUtf8(e.what());
        return;
    }
    m_printers = loaded;
    emit changed();
}

// Writes the full list each time, so it must run after the change to m_printers.
void PrinterState::_savePrinters() {
    m_prefs.setString(QString::fromLatin1(kPreferenceKey),
                      QString::fromUtf8(PersistPrintingData{m_printers}.toJson().toJson()));
}

void PrinterState::addPrinter(const CustomerPrinter &printer) {
    m_printers.append(printer);
    _savePrinters();
    emit changed();
}

void PrinterState::updatePrinter(int index, const CustomerPrinter &printer) {
    if (index < 0 || index >= m_printers.size()) {
        qCWarning(lcPrinter) << "no printer at" << index << "to update";
        return;
    }
    m_printers[index] = printer;
    _savePrinters();
    emit changed();
}

void PrinterState::removePrinter(int index) {
    if (index < 0 || index >= m_printers.size()) {
        qCWarning(lcPrinter) << "no printer at" << index << "to remove";
        return;
    }
    m_printers.removeAt(index);
    _savePrinters();
    emit changed();
}

// Visits the printers one after another, finishing connect, send and disconnect for one before the
// next. The manager must not be null if a USB printer is saved.
QCoro::Task<> PrinterState::initUSBPrinters() {
    const QList<CustomerPrinter> printers = m_printers; // changes while we wait do not disturb the walk
    // Copied like the list, so the loop reads no member of this object after a wait.
    PrinterManager *manager = m_manager;
    for (const CustomerPrinter &printer : printers) {
        if (printer.type != PrinterType::usb)
            continue;
        // A named input: g++ 12 destroys a converted temporary argument of a co_await twice.
        BasePrinterInput input = UsbPrinterInput{printer.name};
        (void)co_await manager->connect(std::move(input), PrinterType::usb);
        Generator generator(PaperSize::mm58, CapabilityProfile::load());
        const QByteArray bytes = generator.text(QStringLiteral("USB Printer Ready!"));
        (void)co_await manager->send(bytes, PrinterType::usb);
        (void)co_await manager->disconnect(PrinterType::usb);
    }
}

PrinterState *PrinterState::create(QQmlEngine *, QJSEngine *) {
    // Needs a current AppRoot, as its printer state is what QML receives.
    return AppRoot::qmlInstance(AppRoot::current()->printerState());
}
