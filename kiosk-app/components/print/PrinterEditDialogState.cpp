/*
 * Holds the working copy of one printer while its dialog is open and writes it to the printer list
 * on save. setup() fills the copy from a record, the setters and toggles change it, and
 * buildPrinter() turns it back into a record. The two pill rows are only a picture of the chosen
 * zones and types, so refreshPills() has to follow each change to either. Save, a confirmed
 * removal and close all end in finished(), which carries no value.
 */
#include "PrinterEditDialogState.h"

#include "TextEntry.h"
#include "l10n/LocalizedTexts.h"
#include "service/printer/PrinterLog.h"
#include "states/AppState.h"
#include "states/PrinterState.h"
#include "utils/json/EnumText.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

namespace {
// The row order of the type pills. selectPrintType() uses the tapped row as an index into this
// same list, so both stay in step.
const QList<PrintType> kTypeOrder{PrintType::INVOICE, PrintType::ORDER, PrintType::EFTPOS, PrintType::LABEL};

QString localized(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}
} // namespace

PrinterEditDialogState::PrinterEditDialogState(QObject *parent)
    : PrinterEditDialogState(PrinterDialogPeers::fromRoot(), parent) {}

PrinterEditDialogState::PrinterEditDialogState(PrinterDialogPeers peers, QObject *parent)
    : QObject(parent)
    , m_peers(peers)
    , m_printers(peers.printers) {
    // The zones follow the store profile.
    if (m_peers.app)
        connect(m_peers.app, &AppState::changed, this, &PrinterEditDialogState::refreshPills);
    // The title is looked up again at each read, so changed() is enough to have it shown in the
    // new language.
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, [this] {
        refreshPills();
        emit changed();
    });
    refreshPills();
}

QVariantMap PrinterEditDialogState::argumentsFor(const CustomerPrinter &printer, int index, bool isEdit) {
    return {{QStringLiteral("printer"), QVariant::fromValue(printer)},
            {QStringLiteral("printerIndex"), index},
            {QStringLiteral("isEdit"), isEdit}};
}

void PrinterEditDialogState::setArguments(const QVariantMap &arguments) {
    m_arguments = arguments;
    // A missing key falls back to its type's default: an empty printer, position 0 and add mode.
    setup(arguments.value(QStringLiteral("printer")).value<CustomerPrinter>(),
          arguments.value(QStringLiteral("printerIndex")).toInt(),
          arguments.value(QStringLiteral("isEdit")).toBool());
}

void PrinterEditDialogState::setup(const CustomerPrinter &printer, int index, bool isEdit) {
    // Kept as it was handed in and never edited, because currentIndex() searches the saved list
    // for exactly this value.
    m_original = printer;
    m_printerIndex = index;
    m_isEdit = isEdit;
    m_name = printer.name.value_or(QString());
    m_types = printer.printTypes.value_or(QList<PrintType>());
    m_zones = printer.printZones.value_or(QList<PrintZone>());
    // A record that says nothing about items without a zone counts as printing them.
    m_noZoneItems = printer.printNoZoneItems.value_or(true);
    m_confirmingRemove = false;
    refreshPills();
    emit changed();
}

QString PrinterEditDialogState::title() const {
    return localized(m_isEdit ? QStringLiteral("editPrinter") : QStringLiteral("addPrinter"));
}

void PrinterEditDialogState::setName(const QString &name) {
    // An unchanged name sends no signal, which keeps a two-way bound text field from notifying
    // itself in circles.
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void PrinterEditDialogState::editName() {
    // The dialog reports texts while it is open, so the working name changes as the user types and
    // not only at the end.
    if (m_peers.ui)
        TextEntry::edit(m_peers.ui->dialogs(), this, m_name, QStringLiteral("printerEdit.name"),
                        [this](const QString &text) { setName(text); });
}

QString PrinterEditDialogState::connectionText() const {
    if (!m_original.type)
        return {};
    // A network printer shows its address; any other the name of its type ("USB", "SUNMI").
    if (*m_original.type == PrinterType::network)
        return m_original.ipAddress.value_or(QString());
    return EnumText<PrinterType>::name(*m_original.type).toUpper();
}

void PrinterEditDialogState::setNoZoneItems(bool on) {
    if (on == m_noZoneItems)
        return;
    m_noZoneItems = on;
    emit changed();
}

QList<PrintZone> PrinterEditDialogState::storeZones() const {
    // A supplied zone source wins over the store profile, even when it returns an empty list.
    if (m_peers.zones)
        return m_peers.zones();
    if (!m_peers.app || !m_peers.app->storeDetail())
        return {};
    return m_peers.app->storeDetail()->printZones;
}

// Rebuilds both rows from the store's zones, the fixed type order and the current choices. A
// chosen zone that the store no longer lists gets no pill but stays in m_zones, and is therefore
// still saved.
void PrinterEditDialogState::refreshPills() {
    QList<SelectablePillsModel::Pill> zones;
    for (const PrintZone &zone : storeZones())
        zones.append({zone.name.value_or(QString()), m_zones.contains(zone)});
    m_zonePills.setPills(zones);
    QList<SelectablePillsModel::Pill> types;
    for (const PrintType type : kTypeOrder)
        types.append({EnumText<PrintType>::name(type), m_types.contains(type)});
    m_typePills.setPills(types);
}

void PrinterEditDialogState::togglePrintType(PrintType type) {
    if (m_types.contains(type)) {
        m_types.removeAll(type);
    } else if (type == PrintType::LABEL) {
        // With INVOICE and ORDER chosen, tapping LABEL leaves only LABEL; tapping EFTPOS after
        // that drops LABEL and leaves only EFTPOS.
        m_types = {PrintType::LABEL};
    } else {
        m_types.removeAll(PrintType::LABEL);
        m_types.append(type);
    }
    refreshPills();
    emit changed();
}

void PrinterEditDialogState::selectPrintType(int row) {
    if (row >= 0 && row < kTypeOrder.size())
        togglePrintType(kTypeOrder.at(row));
}

void PrinterEditDialogState::togglePrintZone(const PrintZone &zone) {
    // Zones match by uuid and name together.
    if (m_zones.contains(zone))
        m_zones.removeAll(zone);
    else
        m_zones.append(zone);
    refreshPills();
    emit changed();
}

void PrinterEditDialogState::selectPrintZone(int row) {
    // The pills were built from this list in the same order, so the tapped row is also the zone's
    // index. The range check covers a list that has become shorter since.
    const QList<PrintZone> zones = storeZones();
    if (row >= 0 && row < zones.size())
        togglePrintZone(zones.at(row));
}

// Combines the edited fields with the device's identity from the original: type, address, vendor
// and product ids, and language. The port, the printer mode and the split setting are fixed here,
// whatever the original record held.
CustomerPrinter PrinterEditDialogState::buildPrinter() const {
    CustomerPrinter p;
    p.name = m_name;
    p.type = m_original.type;
    p.ipAddress = m_original.ipAddress;
    p.port = 9100;
    p.printNoZoneItems = m_noZoneItems;
    p.printKitchenOrderSplitItem = false;
    p.printerMode = PrinterMode::RECEIPT;
    p.printTypes = m_types;
    p.vendorId = m_original.vendorId;
    p.productId = m_original.productId;
    p.language = m_original.language;
    p.printZones = m_zones;
    return p;
}

int PrinterEditDialogState::currentIndex() const {
    // Gives -1 when the original is no longer in the list or the printer state is gone. The
    // position handed to setup() is not used, since the list may have moved.
    return m_printers ? int(m_printers->printers().indexOf(m_original)) : -1;
}

void PrinterEditDialogState::save() {
    if (!m_printers) {
        emit finished({});
        return;
    }
    // In add mode the record is simply added; only edit mode has to find the old one first.
    const CustomerPrinter printer = buildPrinter();
    if (!m_isEdit) {
        m_printers->addPrinter(printer);
        emit finished({});
        return;
    }
    const int index = currentIndex();
    if (index < 0) {
        // Removed or replaced while the dialog was open: nothing to put it in place of.
        qCWarning(lcPrinter) << "the edited printer is no longer saved; nothing changed";
        emit finished({});
        return;
    }
    m_printers->updatePrinter(index, printer);
    if (m_peers.ui)
        m_peers.ui->showToast(localized(QStringLiteral("updatedSuccessfully")), ToastPosition::Bottom,
                              kToastMs);
    emit finished({});
}

void PrinterEditDialogState::askRemove() {
    if (!m_isEdit || m_confirmingRemove)
        return;
    m_confirmingRemove = true;
    emit changed();
}

void PrinterEditDialogState::answerRemove(bool yes) {
    if (!m_confirmingRemove)
        return;
    // Cleared before the answer is acted on, so a second tap on either button stops at the check
    // above.
    m_confirmingRemove = false;
    emit changed();
    if (!yes)
        return;
    // Looked up at the moment of the answer, not when the question appeared. If the printer has
    // gone meanwhile, nothing is removed and the dialog still closes.
    const int index = currentIndex();
    if (index >= 0 && m_printers)
        m_printers->removePrinter(index);
    emit finished({});
}

void PrinterEditDialogState::close() {
    emit finished({});
}
