/*
 * Backs the EFTPOS settings page: which providers can be chosen, which one is current, which QML
 * view belongs to it, and the pairing actions. The outside states come in through Peers, taken
 * from the app root by default, and any of them may be absent. Their changed() signals lead to
 * follow(), which copies the provider type from the SPI state and updates the view. A switch made
 * here goes the other way: the type is stored first, then the old connection is closed and the new
 * one started in a coroutine.
 */
#include "EftposSettingState.h"

#include "l10n/LocalizedTexts.h"
#include "models/StoreConfig.h"
#include "payspi/client/Payspi.h"
#include "states/AnzState.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/LinklyCloudState.h"
#include "states/SpiState.h"
#include "states/WindcaveState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/UiServices.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEftposSetting, "vornex.eftpos.setting")

namespace {
const QString kWindcave = QStringLiteral("WINDCAVE");
const QString kLinklyCloud = QStringLiteral("LINKLYCLOUD");
const QString kAnz = QStringLiteral("ANZ");

// Without an app root the peers stay empty, which the methods below tolerate. The ANZ state is
// wrapped in a function, so it is requested at pairing time and not when the page is built.
EftposSettingState::Peers rootPeers() {
    EftposSettingState::Peers peers;
    AppRoot *root = AppRoot::current();
    if (!root)
        return peers;
    peers.spi = root->spiState();
    peers.linkly = root->linklyCloudState();
    peers.app = root->appState();
    peers.windcave = root->windcaveState();
    peers.anz = [root] {
        return root->anzState();
    };
    peers.ui = &root->ui();
    peers.payspiUnpair = [] {
        payspi::Payspi::unpair();
    };
    return peers;
}
} // namespace

EftposSettingState::EftposSettingState(QObject *parent)
    : EftposSettingState(rootPeers(), parent) {}

EftposSettingState::EftposSettingState(Peers peers, QObject *parent)
    : QObject(parent)
    , m_peers(std::move(peers)) {
    // The default looks in the Qt resources; a caller can supply its own check through Peers.
    if (!m_peers.viewExists)
        m_peers.viewExists = [](const QString &path) {
            return QFile::exists(QStringLiteral(":/Vornex/") + path);
        };
    // The peers are treated as plain QObjects, so the signal is looked up by name at run time. One
    // that is null or has no changed() signal is skipped.
    for (QObject *source : {static_cast<QObject *>(m_peers.spi), static_cast<QObject *>(m_peers.linkly),
                            static_cast<QObject *>(m_peers.app), m_peers.windcave}) {
        if (source && source->metaObject()->indexOfSignal("changed()") >= 0)
            connect(source, SIGNAL(changed()), this, SLOT(follow()));
    }
    if (m_peers.spi)
        m_type = m_peers.spi->type();
    refreshView();
}

// The type is copied before the signal goes out, so bindings that re-read properties see the new
// one.
void EftposSettingState::follow() {
    if (m_peers.spi)
        m_type = m_peers.spi->type();
    emit changed();
    refreshView();
}

// Linkly Cloud is added without a condition, so the list is never empty. With just Windcave
// offered and Linkly enabled, the values are WINDCAVE, LINKLY, LINKLYCLOUD.
QList<EftposSettingState::Entry> EftposSettingState::entriesFor(const StoreConfig &config,
                                                                bool windcaveOffered) {
    QList<Entry> entries;
    if (windcaveOffered)
        entries << Entry{kWindcave, QStringLiteral("Windcave")};
    if (config.enableLinkly)
        entries << Entry{QStringLiteral("LINKLY"), QStringLiteral("LINKLY")};
    if (config.enableSorrelpay)
        entries << Entry{QStringLiteral("THUMBZUP"), QStringLiteral("Sorrelpay")};
    if (config.acceptANZPos == QLatin1String("AVAILABLE"))
        entries << Entry{kAnz, QStringLiteral("ANZ")};
    entries << Entry{kLinklyCloud, QStringLiteral("LinklyCloud")};
    return entries;
}

// The provider can be chosen while nothing is paired, or while the selected type is itself the
// paired Windcave or Linkly Cloud. Windcave paired with type LINKLY gives false, as does a paired
// SPI terminal alone. An unset type matches neither name.
bool EftposSettingState::shouldShowDropdown(payspi::SpiStatus status, bool windcavePaired,
                                            bool linklyCloudPaired, const std::optional<QString> &type) {
    if (status == payspi::SpiStatus::UNPAIRED && !windcavePaired && !linklyCloudPaired)
        return true;
    if (windcavePaired && type == kWindcave)
        return true;
    if (linklyCloudPaired)
        return type == kLinklyCloud;
    return false;
}

// THUMBZUP has no branch and reaches the last return, as does any unknown type. No type at all
// gives an empty path, and so no view.
QString EftposSettingState::viewPath(const std::optional<QString> &type) {
    if (!type)
        return {};
    if (*type == QLatin1String("LINKLY"))
        return QStringLiteral("components/spi/LinklyComponent.qml");
    if (*type == kWindcave)
        return QStringLiteral("components/windcave/WindcaveComponent.qml");
    if (*type == QLatin1String("MX51"))
        return QStringLiteral("components/spi/Mx51Component.qml");
    if (*type == kAnz)
        return QStringLiteral("components/anz/AnzComponent.qml");
    if (*type == kLinklyCloud)
        return QStringLiteral("components/linkly/LinklyCloudComponent.qml");
    return QStringLiteral("components/spi/ThumbzUpComponent.qml");
}

// A missing property reads as an invalid QVariant, which converts to false.
bool EftposSettingState::windcavePaired() const {
    // Windcave's paired flag, when its state has one.
    return m_peers.windcave && m_peers.windcave->property("paired").toBool();
}

bool EftposSettingState::linklyCloudPaired() const {
    return m_peers.linkly && m_peers.linkly->isPaired();
}

QList<EftposSettingState::Entry> EftposSettingState::currentEntries() const {
    StoreConfig config;
    bool windcave = false;
    if (m_peers.app) {
        if (const std::optional<StoreDetail> &store = m_peers.app->storeDetail())
            config = store->storeConfig;
        windcave = m_peers.app->checkPaymentMethod();
    }
    return entriesFor(config, windcave);
}

QVariantList EftposSettingState::entries() const {
    QVariantList out;
    for (const Entry &e : currentEntries())
        out << QVariantMap{{QStringLiteral("value"), e.value}, {QStringLiteral("label"), e.label}};
    return out;
}

// Returns -1 when the current type isn't on offer, for example MX51, which has a view but is not
// among the entries.
int EftposSettingState::currentIndex() const {
    const QList<Entry> list = currentEntries();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].value == m_type)
            return int(i);
    return -1;
}

// A missing SPI state counts as unpaired.
bool EftposSettingState::showDropdown() const {
    const payspi::SpiStatus status = m_peers.spi ? m_peers.spi->status() : payspi::SpiStatus::UNPAIRED;
    return shouldShowDropdown(status, windcavePaired(), linklyCloudPaired(), m_type);
}

// The existence check takes the bare path, while the view needs a qrc URL. A component that isn't
// bundled gives an empty URL. Unchanged URLs send no signal, so repeated changed() calls don't
// announce the same view again.
void EftposSettingState::refreshView() {
    const QString path = viewPath(m_type);
    const QString url =
        path.isEmpty() || !m_peers.viewExists(path) ? QString() : QStringLiteral("qrc:/Vornex/") + path;
    if (url == m_viewUrl)
        return;
    m_viewUrl = url;
    emit viewUrlChanged();
}

void EftposSettingState::switchEftposType(const QString &type) {
    if (m_type == type)
        return;
    // Kept because m_type is overwritten next, and the coroutine needs the old type to decide what
    // to close.
    const std::optional<QString> old = m_type;
    m_type = type;
    // Stored at once, so the states the new view wakes up already read the new type.
    if (m_peers.spi)
        m_peers.spi->updateSpiType(type);
    emit changed();
    refreshView();
    detach(_switchEftposType(old, type), "EFTPOS provider switch");
}

// Both types are taken by value, because the coroutine can still be running after switchEftposType
// has returned.
QCoro::Task<> EftposSettingState::_switchEftposType(std::optional<QString> oldType, QString newType) {
    QPointer<SpiState> spi = m_peers.spi;
    if (!spi)
        co_return;
    // A failing step ends the switch there: the new type is already stored and shown.
    try {
        spi->clearSerialNumber();
        // Windcave, ANZ and Linkly Cloud skip the disposal; an unset old type does not. LINKLY to
        // WINDCAVE disposes without starting anything, while WINDCAVE to LINKLY starts without
        // disposing. ANZ differs on the two sides: leaving it skips the disposal, but entering it
        // does call init.
        if (!oldType || (*oldType != kWindcave && *oldType != kAnz && *oldType != kLinklyCloud))
            spi->disposeSpi();
        if (newType != kWindcave && newType != kLinklyCloud && spi)
            co_await spi->init(newType);
    } catch (const std::exception &e) {
        qCWarning(lcEftposSetting) << "provider switch stopped:" << e.what();
    }
}

void EftposSettingState::pair() {
    detach(_pair(), "EFTPOS pair");
}

QCoro::Task<> EftposSettingState::_pair() {
    QPointer<SpiState> spi = m_peers.spi;
    UiServices *ui = m_peers.ui;
    if (!spi || !ui)
        co_return;
    DialogOptions options;
    options.dismissible = false;
    // For ANZ the connection is started without waiting, so its dialog opens while connecting. The
    // other types wait for pair() to finish first, and an exception from it means no dialog.
    if (spi->type() == kAnz) {
        if (AnzState *anz = m_peers.anz ? m_peers.anz() : nullptr)
            detach(anz->startConnection(), "ANZ connection");
        ui->dialogs().open(QStringLiteral("AnzConnectUI"), {}, options);
        co_return;
    }
    co_await spi->pair();
    ui->dialogs().open(QStringLiteral("PairingDialog"), {}, options);
}

void EftposSettingState::unpair() {
    detach(_unpair(), "EFTPOS unpair");
}

// The UI is optional here: unpairing still runs without it, and just the dialog is left out.
QCoro::Task<> EftposSettingState::_unpair() {
    QPointer<SpiState> spi = m_peers.spi;
    UiServices *ui = m_peers.ui;
    if (!spi)
        co_return;
    co_await spi->unpair();
    if (ui)
        ui->dialogs().open(QStringLiteral("UnpairDialog"));
}

void EftposSettingState::reset() {
    detach(_reset(), "EFTPOS reset");
}

// Unpairing is skipped if the terminal is already unpaired, but the toast appears either way. The
// closing co_return is what makes this function a coroutine, as it awaits nothing.
QCoro::Task<> EftposSettingState::_reset() {
    if (m_peers.spi && m_peers.spi->status() != payspi::SpiStatus::UNPAIRED && m_peers.payspiUnpair)
        m_peers.payspiUnpair();
    if (m_peers.ui)
        m_peers.ui->showToast(LocalizedTexts::instance()->byKey(QStringLiteral("resetSuccess")),
                              ToastPosition::Bottom);
    co_return;
}

void EftposSettingState::editSerialNumber() {
    detach(_edit(true), "edit EFTPOS serial number");
}

void EftposSettingState::editIpAddress() {
    detach(_edit(false), "edit EFTPOS address");
}

// One dialog serves both fields; the flag selects the starting text, the mode and the setter used
// at the end.
QCoro::Task<> EftposSettingState::_edit(bool serial) {
    QPointer<SpiState> spi = m_peers.spi;
    UiServices *ui = m_peers.ui;
    if (!spi || !ui)
        co_return;
    DialogOptions options;
    options.dismissible = false;
    const QVariantMap arguments{
        {QStringLiteral("text"), serial ? spi->serialNumber() : spi->eftPosAddress()},
        {QStringLiteral("mode"), serial ? QStringLiteral("Serial Number") : QStringLiteral("IP Address")}};
    const QVariant result =
        co_await ui->dialogs().show(QStringLiteral("EftposIpAndSerialDialog"), arguments, options);
    // The SPI state may be destroyed while the dialog is open, so the guarded pointer is tested
    // again after the wait. A dialog that returns no value leaves the stored setting unchanged.
    if (!spi || !result.isValid() || result.isNull())
        co_return;
    serial ? spi->setSerialNumber(result.toString()) : spi->setEftPosAddress(result.toString());
}
