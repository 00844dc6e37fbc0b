/*
 * Drives the advanced settings both through the drawn dialog and through AdvancedSettingState
 * alone. The dialog tests tap controls by name, then compare the live AppState with the settings
 * record read back from the same preferences, which tells an applied value from a stored one. The
 * connection tests join the state to an AppState and a SocketClientService that talks to a fake
 * station on loopback. Within a test the steps build on each other, so their order matters: a
 * later check often relies on the mode, address or order type that an earlier one left behind.
 */
#include "FakeStation.h"
#include "ScreenHarness.h"
#include "TaskRunner.h"
#include "components/staff/AdvancedSettingState.h"
#include "service/socket/SocketClientService.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "utils/Preferences.h"

#include <QQuickWindow>
#include <QTest>

using SettingEnums::OrderTypeOption;
using SettingEnums::ScanningTypeOption;
using testsupport::ScreenHarness;

// The advanced settings dialog: each control applies at once and is stored; the station row
// connects, disconnects and switches between the cloud and the local connection.
class TestAdvancedSetting : public QObject {
    Q_OBJECT
private slots:
    void controlsApplyAndStore_data();
    void controlsApplyAndStore();
    void standaloneIsNotStored();
    void orderTypeRules();
    void paymentButtonsFollowTheStore();
    void connectionRow();
    void localWithoutAddressAttemptsNothing();
    void closedMidConnectLeavesNoState();
};

namespace {
// Taps what is drawn: a frame first, since the dialog's rows move when one shows or goes.
bool tapDrawn(ScreenHarness &h, const QString &name) {
    (void)h.window()->grabWindow();
    return h.tap(name);
}

// One field of the stored settings record, read back the way a restart reads it.
QVariant storedField(const Preferences &prefs, const QString &field) {
    // Loads a fresh record from the preferences instead of asking the running AppState, so a value
    // that was applied but not written shows up as a difference.
    const Setting s = AppState::loadSetting(prefs);
    if (field == QLatin1String("clearTableAfterOrderPlaced"))
        return s.clearTableAfterOrderPlaced;
    if (field == QLatin1String("orientationAngle"))
        return s.orientationAngle;
    // Enums are returned as int because the data rows hold them as int; both sides then compare as
    // the same variant type.
    if (field == QLatin1String("orderMode"))
        return int(s.orderMode);
    if (field == QLatin1String("inputUserName"))
        return s.inputUserName;
    if (field == QLatin1String("photoMode"))
        return int(s.photoMode);
    if (field == QLatin1String("optionPhotoMode"))
        return int(s.optionPhotoMode);
    if (field == QLatin1String("suboptionMode"))
        return int(s.suboptionMode);
    // An unknown field name gives an invalid variant, which matches none of the expected values,
    // so a misspelled row fails.
    return {};
}

// The steps run left to right and stop at the first failure, each needing the screen the one
// before it brought up. True means that the dialog is present and its controls can be tapped.
bool openFromSettings(ScreenHarness &h) {
    return h.waitForItem(QStringLiteral("home.eatIn")) && h.showRoute(QStringLiteral("/setting")) &&
           tapDrawn(h, QStringLiteral("setting.entry.advancedSetting")) &&
           h.waitForItem(QStringLiteral("dialog:AdvancedSettingDialog"));
}

// Gives nullptr when the type is not in the list. The tests look the option up again after each
// tap instead of keeping the pointer.
const OrderOption *orderOption(const AppState &app, OrderTypeOption type) {
    for (const OrderOption &o : app.orderOptions())
        if (o.type == type)
            return &o;
    return nullptr;
}

const ScanningOption *scanOption(const AppState &app, ScanningTypeOption type) {
    for (const ScanningOption &o : app.scanningOptions())
        if (o.type == type)
            return &o;
    return nullptr;
}
} // namespace

// Each row names a control, the settings field it writes and the value expected in the stored
// record after one tap.
void TestAdvancedSetting::controlsApplyAndStore_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("clear table on") << "advancedSetting.clearTable"
                                    << "clearTableAfterOrderPlaced" << QVariant(true);
    QTest::newRow("orientation 180") << "advancedSetting.orientation:180"
                                     << "orientationAngle" << QVariant(180);
    // A tap on the choice already in force must leave it selected, unlike the clear-table control,
    // which switches over.
    QTest::newRow("selected orientation again") << "advancedSetting.orientation:0"
                                                << "orientationAngle" << QVariant(0);
    QTest::newRow("step mode") << "advancedSetting.orderMode:STEP"
                               << "orderMode" << QVariant(int(SettingEnums::OrderMode::STEP));
    QTest::newRow("customer names on") << "advancedSetting.inputUserName:on"
                                       << "inputUserName" << QVariant(true);
    QTest::newRow("product photos hidden") << "advancedSetting.productPhoto:hide"
                                           << "photoMode" << QVariant(int(SettingEnums::PhotoMode::HIDE));
    QTest::newRow("option photos shown") << "advancedSetting.optionPhoto:show"
                                         << "optionPhotoMode" << QVariant(int(SettingEnums::PhotoMode::SHOW));
    QTest::newRow("new sub-option layout")
        << "advancedSetting.suboption:new"
        << "suboptionMode" << QVariant(int(SettingEnums::SuboptionMode::NEW));
}

// The stored field is checked twice: right after the tap, which shows that the tap itself writes
// it, and after OK, which shows that closing does not undo it. Each row gets its own harness, so
// no setting carries over.
void TestAdvancedSetting::controlsApplyAndStore() {
    QFETCH(QString, control);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(openFromSettings(h));
    // One picture of the freshly opened dialog is enough, so only the first row takes it. The
    // QByteArray makes this a comparison of text, not of pointers.
    if (QTest::currentDataTag() == QByteArray("clear table on"))
        h.shot(QStringLiteral("AdvancedSettingDialog"));
    QVERIFY(tapDrawn(h, control));
    QCOMPARE(storedField(h.preferences(), field), stored);
    // No save step: closing keeps it.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.ok")));
    QVERIFY(h.waitGone(QStringLiteral("dialog:AdvancedSettingDialog")));
    QCOMPARE(storedField(h.preferences(), field), stored);
    SCREEN_VERIFY_CLEAN(h);
}

// Standalone mode is the exception among the controls: the tap changes the live setting, but the
// stored record keeps it off.
void TestAdvancedSetting::standaloneIsNotStored() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(openFromSettings(h));
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.standalone:on")));
    QVERIFY(h.root().appState()->setting().standaloneMode);
    // A restart reads the stored record: off again.
    QVERIFY(!AppState::loadSetting(h.preferences()).standaloneMode);
    SCREEN_VERIFY_CLEAN(h);
}

// Walks through one chain of linked states. Take-away must be off before dine-in can be the last
// type left, and it must come back on at the end to show what its return restores and what it does
// not.
void TestAdvancedSetting::orderTypeRules() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(openFromSettings(h));
    AppState &app = *h.root().appState();
    QVERIFY(orderOption(app, OrderTypeOption::TAKEAWAY)->available);
    // This row depends on take-away being available, so it has to be present before the switch-off
    // can be seen to remove it.
    QVERIFY(h.waitForItem(QStringLiteral("advancedSetting.inputUserNameRow")));

    // Take-away off: the customer-name row goes, its stored value stays.
    app.setInputUserName(true);
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.orderType:TAKEAWAY")));
    QVERIFY(!orderOption(app, OrderTypeOption::TAKEAWAY)->available);
    QVERIFY(h.waitGone(QStringLiteral("advancedSetting.inputUserNameRow")));
    QVERIFY(AppState::loadSetting(h.preferences()).inputUserName);

    // The last order type stays on.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.orderType:DINEIN")));
    QVERIFY(orderOption(app, OrderTypeOption::DINEIN)->available);

    // No table scan for a type that is not offered.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.tableScan:TAKEAWAY")));
    QVERIFY(!scanOption(app, ScanningTypeOption::TAKEAWAY)->appAvailable);

    // Take-away back on: the row returns and that type's table scan is off.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.tableScan:DINEIN")));
    QVERIFY(scanOption(app, ScanningTypeOption::DINEIN)->appAvailable);
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.orderType:TAKEAWAY")));
    QVERIFY(orderOption(app, OrderTypeOption::TAKEAWAY)->available);
    QVERIFY(!scanOption(app, ScanningTypeOption::TAKEAWAY)->appAvailable);
    QVERIFY(h.waitForItem(QStringLiteral("advancedSetting.inputUserNameRow")));
    SCREEN_VERIFY_CLEAN(h);
}

// Uses the state without its dialog. The payment part needs only the application state, so the
// link is passed as null.
void TestAdvancedSetting::paymentButtonsFollowTheStore() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    AppState &app = *h.root().appState();
    AdvancedSettingState state;
    state.setPeers(&app, nullptr);
    const QVariantList shown = state.paymentMethods();
    QVERIFY(!shown.isEmpty());
    // Each option the store allows must have a button, whether or not it is switched on in the
    // app; the selected flag carries that second switch.
    int offered = 0;
    for (const PaymentMethodOption &o : app.paymentMethodOptions())
        offered += o.storeAvailable ? 1 : 0;
    QCOMPARE(shown.size(), offered);
    const QString method = shown.first().toMap().value(QStringLiteral("method")).toString();
    const bool before = shown.first().toMap().value(QStringLiteral("selected")).toBool();
    // The label is the method's own text when the table has one, else its name.
    QVERIFY(!shown.first().toMap().value(QStringLiteral("label")).toString().isEmpty());
    state.togglePaymentMethod(method);
    QCOMPARE(state.paymentMethods().first().toMap().value(QStringLiteral("selected")).toBool(), !before);
    // The record lists what is switched off: a method that was selected is now its one entry, and
    // one that was not selected has just left the list.
    QCOMPARE(AppState::loadSetting(h.preferences()).disabledPaymentMethods.size(), before ? 1 : 0);
    // A method the store does not allow has no button and a tap on its name changes nothing.
    for (const PaymentMethodOption &o : app.paymentMethodOptions()) {
        if (o.storeAvailable)
            continue;
        // The state takes methods by their enum key, so the name is built from the meta-enum in
        // the same form as the "method" entry of a button.
        const QString name =
            QString::fromLatin1(QMetaEnum::fromType<OrderEnums::PaymentMethod>().valueToKey(int(o.method)));
        state.togglePaymentMethod(name);
        QCOMPARE(app.getPaymentMethodOption(o.method).appAvailable, o.appAvailable);
        break;
    }
    h.clearWarnings();
}

// Calls the underscore versions, which return tasks, and runs each to its end, so the next line
// sees the finished state without polling.
void TestAdvancedSetting::connectionRow() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    FakeStation station;
    // Listening comes first because the client configuration takes its port from the station.
    QVERIFY(station.listen());
    SocketClientConfig config;
    config.defaultPort = station.port();
    config.connectTimeout = std::chrono::milliseconds(2000);
    SocketClientService link(h.preferences(), config);
    AppState &app = *h.root().appState();
    // Stored before open(), which fills the dialog's address from it.
    app.preferences().setString(QStringLiteral("posSocketIp"), QStringLiteral("127.0.0.1"));

    AdvancedSettingState state;
    state.setPeers(&app, &link);
    state.open();
    QCOMPARE(state.address(), QStringLiteral("127.0.0.1"));
    QVERIFY(!state.isConnected());
    QVERIFY(!state.localMode());

    // "Connect" does nothing outside local mode.
    runTask(state._connectSocket());
    QCOMPARE(station.connectionCount(), 0);

    // "local" with an address: local mode, then connected.
    runTask(state._selectLocalConnection());
    QVERIFY(state.localMode());
    QVERIFY(state.isConnected());
    QVERIFY(!state.isConnecting());
    QVERIFY(app.socketModeActive());
    // The client can count itself connected before the station has handled the accept, so the
    // station's side is waited for.
    QVERIFY(QTest::qWaitFor([&] { return station.connectionCount() == 1; }, 2000));

    // "Disconnect" keeps local mode and the address.
    runTask(state._disconnectSocket());
    QVERIFY(!state.isConnected());
    QVERIFY(!app.socketModeActive());
    QVERIFY(state.localMode());

    // "Connect" with a blank address does nothing; with one it connects and stores it trimmed.
    state.setAddress(QStringLiteral("   "));
    runTask(state._connectSocket());
    QVERIFY(!state.isConnected());
    state.setAddress(QStringLiteral(" 127.0.0.1 "));
    runTask(state._connectSocket());
    QVERIFY(state.isConnected());
    QVERIFY(app.socketModeActive());
    QCOMPARE(app.getPosSocketIp(), QStringLiteral("127.0.0.1"));

    // A new dialog shows the link's host and its connected dot.
    AdvancedSettingState reopened;
    reopened.setPeers(&app, &link);
    reopened.open();
    QVERIFY(reopened.isConnected());
    QCOMPARE(reopened.address(), QStringLiteral("127.0.0.1"));

    // "cloud": out of local mode, not connected, the stored address kept.
    runTask(state._selectCloudConnection());
    QVERIFY(!state.localMode());
    QVERIFY(!state.isConnected());
    QCOMPARE(app.getPosSocketIp(), QStringLiteral("127.0.0.1"));
    link.disconnect();
    h.clearWarnings();
}

// Choosing "local" without an address changes the mode alone: local and offline mode go on, while
// socket mode stays off until a connection is made.
void TestAdvancedSetting::localWithoutAddressAttemptsNothing() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(openFromSettings(h));
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.connection:local")));
    QVERIFY(h.waitForItem(QStringLiteral("advancedSetting.addressRow")));
    QVERIFY(h.root().appState()->setting().isLocalMode);
    QVERIFY(h.root().appState()->setting().offlineMode);
    QVERIFY(!h.root().appState()->socketModeActive());
    // This text is the placeholder shown for an empty address; typing replaces it.
    QCOMPARE(h.textOf(QStringLiteral("advancedSetting.addressText")), QStringLiteral("192.168.x.x"));
    QVERIFY(h.waitForItem(QStringLiteral("advancedSetting.connect")));
    // The field's numeric pad types the address; typing stores nothing.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.address")));
    // Digits have keys named by prefix and the point has its own key, so "10", the point and "1"
    // are entered separately and give "10.1".
    QVERIFY(h.typeKeys(QStringLiteral("pad.key:"), QStringLiteral("10")));
    QVERIFY(tapDrawn(h, QStringLiteral("pad.point")));
    QVERIFY(h.typeKeys(QStringLiteral("pad.key:"), QStringLiteral("1")));
    QCOMPARE(h.textOf(QStringLiteral("advancedSetting.addressText")), QStringLiteral("10.1"));
    // Connect was not tapped, so the stored address is still empty although the field shows text.
    QCOMPARE(h.root().appState()->getPosSocketIp(), QString());
    h.shot(QStringLiteral("AdvancedSettingDialog_local"));
    // "cloud" hides the row again.
    QVERIFY(tapDrawn(h, QStringLiteral("advancedSetting.connection:cloud")));
    QVERIFY(h.waitGone(QStringLiteral("advancedSetting.addressRow")));
    QVERIFY(!h.root().appState()->setting().isLocalMode);
    SCREEN_VERIFY_CLEAN(h);
}

// Deletes the state while its connection attempt is under way. The application state and the link
// belong to the test and outlive it, so the attempt can finish without the dialog.
void TestAdvancedSetting::closedMidConnectLeavesNoState() {
    ScreenHarness h;
    QVERIFY(h.start());
    QVERIFY(h.waitForItem(QStringLiteral("home.eatIn")));
    FakeStation station;
    QVERIFY(station.listen());
    SocketClientConfig config;
    config.defaultPort = station.port();
    SocketClientService link(h.preferences(), config);
    AppState &app = *h.root().appState();
    // Local mode has to be on first, since connecting does nothing outside it.
    runTask(app.setLocalConnectionMode());
    auto *state = new AdvancedSettingState;
    state->setPeers(&app, &link);
    state->open();
    state->setAddress(QStringLiteral("127.0.0.1"));
    // Returns while the attempt is still running, unlike running _connectSocket() to its end. The
    // next check makes sure that the deletion really falls in the middle of it.
    state->connectSocket();
    QVERIFY(state->isConnecting());
    delete state; // the dialog closes while the link connects
    QVERIFY(QTest::qWaitFor([&] { return link.isConnected(); }, 3000));
    // The link and the stored address ran to their end; socket mode was not touched.
    QVERIFY(QTest::qWaitFor([&] { return app.getPosSocketIp() == QLatin1String("127.0.0.1"); }, 2000));
    QVERIFY(!app.socketModeActive());
    link.disconnect();
    h.clearWarnings();
}

// The harness draws real windows, so this needs the full GUI application and not only an event
// loop.
QTEST_MAIN(TestAdvancedSetting)
#include "tst_advancedsetting.moc"
