/*
 * Maps route names and dialog names to QML files in two constant tables and hands them out as
 * read-only spans. A row holds a path relative to the resource root, and `url()` turns that path
 * into the full address, so a row's `qml` field goes through it before loading. The arrays have
 * static storage, so spans and the pointers inside their rows stay valid for the whole run. A
 * route row ending in `{}` has an invalid QMetaType, which stands for "no typed argument".
 */
#include "ScreenTable.h"

#include "states/RouteArguments.h"

namespace {
// A screen not built yet shows its route name.
constexpr const char *kPlaceholder = "routes/RoutePlaceholder.qml";

// Add one line per route. The page declares `property string routeName` and `property var routeArgs`.
const RouteEntry kRoutes[] = {
    {"/home", "routes/home/Home.qml", {}},
    {"/login", "routes/login/Login.qml", {}},
    {"/select_store", "routes/login/StorePicker.qml", {}},
    {"/setting", "routes/setting/SettingPage.qml", {}},
    {"/menu", "routes/menu/MenuPage.qml", {}},
    {"/menu_step", "routes/step/StepMenu.qml", {}},
    {"/cart", "routes/cart/CartPage.qml", {}},
    {"/printing", "routes/printing/PrinterPage.qml", {}},
    {"/eftposSetting", "routes/eftpos/EftposSetting.qml", {}},
    {"/order_failed", "routes/order/OrderFailed.qml", {}},
    {"/history", "routes/history/HistoryPage.qml", {}},
    {"/category", "routes/step/StepCategory.qml", QMetaType::fromType<CategoryArguments>()},
    {"/product", "routes/step/StepProduct.qml", QMetaType::fromType<ProductArguments>()},
    {"/order_complete", "routes/order/OrderCompleted.qml", QMetaType::fromType<OrderCompleteArguments>()},
};

// Add one line per dialog. The dialog declares `required property var arguments` and
// `signal done(var value)`.
const DialogEntry kDialogs[] = {
    {"MessageDialog", "components/MessageDialog.qml"},
    {"ProductDialog", "routes/product/ProductDialog.qml"},
    {"TableScanDialog", "routes/cart/TableScanDialog.qml"},
    {"PincodeDialog", "components/pin/PincodeDialog.qml"},
    {"TextEditingDialog", "components/dialogs/TextEditingDialog.qml"},
    {"OrderingTimeoutDialog", "components/dialogs/OrderingTimeoutDialog.qml"},
    {"DatePickerDialog", "components/history/DatePickerDialog.qml"},
    {"PrinterEditDialog", "components/print/PrinterEditDialog.qml"},
    {"PrinterManuallyAddedDialog", "components/print/PrinterManuallyAddedDialog.qml"},
    {"EftposPaymentConfirmDialog", "components/spi/EftposPaymentConfirmDialog.qml"},
    {"PairingDialog", "components/spi/PairingDialog.qml"},
    {"UnpairDialog", "components/spi/UnpairDialog.qml"},
    {"SettingsInfoDialog", "components/spi/SettingsInfoDialog.qml"},
    {"EftposIpAndSerialDialog", "components/spi/EftposIpAndSerialDialog.qml"},
    {"NoNetworkDialog", "routes/home/NoNetworkDialog.qml"},
    {"AssignTableDialog", "components/staff/AssignTableDialog.qml"},
    {"AssignMenuDialog", "components/staff/AssignMenuDialog.qml"},
    {"MenuViewDialog", "components/staff/MenuViewDialog.qml"},
    {"ThemeDialog", "components/staff/ThemeDialog.qml"},
    {"ConnectionStatusDialog", "components/staff/ConnectionStatusDialog.qml"},
    {"AdvancedSettingDialog", "components/staff/AdvancedSettingDialog.qml"},
    {"QrCodePayDialog", "routes/payment/QrCodePayDialog.qml"},
    {"HuepayQrCodePayDialog", "routes/payment/HuepayQrCodePayDialog.qml"},
    {"PyngQrCodePayDialog", "routes/payment/PyngQrCodePayDialog.qml"},
    {"WindcavePaymentDialog", "components/windcave/WindcavePaymentDialog.qml"},
    {"WindcaveTransactionRecoveryDialog", "components/windcave/WindcaveTransactionRecoveryDialog.qml"},
    {"LinklyCloudTXDialog", "components/linkly/LinklyCloudTXDialog.qml"},
    {"LinklyResetPairingDialog", "components/linkly/LinklyResetPairingDialog.qml"},
    {"AnzConnectUI", "components/anz/AnzConnectUI.qml"},
    {"UnpairUI", "components/anz/UnpairUI.qml"},
    {"AnzTransactionDialog", "components/anz/AnzTransactionDialog.qml"},
    {"PaymentUnavailablePage", "components/anz/PaymentUnavailablePage.qml"},
};
} // namespace

namespace ScreenTable {
// The span takes its length from the array type, so a new row needs no count to be updated. Rows
// come in written order with no index, and names are `const char *`: a lookup has to compare their
// text, since `==` would compare addresses.
std::span<const RouteEntry> routes() {
    return kRoutes;
}
// A dialog row has no argument type, so this table can't tell a caller what a dialog takes.
std::span<const DialogEntry> dialogs() {
    return kDialogs;
}
// Joins the text without checking that the file exists: "routes/cart/CartPage.qml" gives
// "qrc:/Vornex/routes/cart/CartPage.qml". The prefix already ends in a slash, so the path must not
// begin with one. Bytes are read as Latin-1, so paths should stay plain ASCII.
QString url(const char *qml) {
    return QStringLiteral("qrc:/Vornex/") + QLatin1String(qml);
}
} // namespace ScreenTable
