/*
 * Writes the settings a kiosk reads from its data folder, split between a preferences file and a
 * secrets file. seedKiosk() takes the store, account and print zones from the loaded restaurant,
 * adds two printers, and writes the access token only after the preferences are flushed.
 * pairWindcave() then adds its keys to the same preferences file, so it belongs after seedKiosk().
 * Structured values are stored as JSON text inside string preferences.
 */
#include "DemoSeed.h"

#include "DemoRestaurant.h"
#include "models/Setting.h"
#include "models/printing/CustomerPrinter.h"
#include "states/PrinterState.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"

#include <QDir>
#include <QJsonArray>

namespace {

CustomerPrinter networkPrinter(const QString &name, const QString &address, QList<PrintType> types) {
    CustomerPrinter p;
    p.name = name;
    p.type = PrinterType::network;
    p.ipAddress = address;
    // The port is the same for both printers, so each needs an address of its own to be told
    // apart.
    p.port = 9100;
    p.printNoZoneItems = true;
    p.printKitchenOrderSplitItem = false;
    p.printerMode = PrinterMode::RECEIPT;
    p.printTypes = std::move(types);
    p.language = PrinterLanguage::PRIMARY;
    return p;
}

} // namespace

namespace DemoSeed {

bool seedKiosk(const QString &appSupport, const DemoRestaurant &restaurant, const QString &receiptPrinter,
               const QString &kitchenPrinter, bool anzTerminal) {
    if (!QDir().mkpath(appSupport))
        return false;
    Preferences prefs(appSupport + QStringLiteral("/preferences.json"));
    prefs.load();
    prefs.setString(QStringLiteral("storeId"), restaurant.storeId());
    // The account holds the number without its country code: "400000000" is stored as
    // "+61400000000".
    prefs.setString(QStringLiteral("mobile"),
                    QStringLiteral("+61") + restaurant.account().value(QLatin1String("mobile")).toString());
    // The demo station; the kiosk uses it once local mode is turned on in the settings.
    prefs.setString(QStringLiteral("posSocketIp"), QStringLiteral("127.0.0.1"));
    // The kitchen printer is given every print zone of the restaurant; the receipt printer is left
    // without any.
    QList<PrintZone> zones;
    for (const QJsonValue &z : restaurant.printZones())
        zones << PrintZone{z.toObject().value(QLatin1String("uuid")).toString(),
                           z.toObject().value(QLatin1String("name")).toString()};
    // The print types divide the work: invoices and card slips come out at the counter, orders in
    // the kitchen.
    CustomerPrinter receipt = networkPrinter(QStringLiteral("Front counter"), receiptPrinter,
                                             {PrintType::INVOICE, PrintType::EFTPOS});
    CustomerPrinter kitchen = networkPrinter(QStringLiteral("Kitchen"), kitchenPrinter, {PrintType::ORDER});
    kitchen.printZones = zones;
    prefs.setString(QString::fromLatin1(PrinterState::kPreferenceKey),
                    QString::fromUtf8(PersistPrintingData{{receipt, kitchen}}.toJson().toJson()));
    if (anzTerminal) {
        prefs.setString(QStringLiteral("spiType"), QStringLiteral("ANZ"));
        // The card tile takes the first card method the store offers; ANZ comes after this one.
        Setting setting;
        // Disabling the earlier method is what lets the card tile reach the wanted one; setting
        // "spiType" alone would not change the tile's choice. The setting is built from defaults,
        // so it replaces any stored under this key.
        setting.disabledPaymentMethods = {PaymentMethod::ASSEMBLYPAYMENT};
        prefs.setString(QStringLiteral("setting"), QString::fromUtf8(setting.toJson().toJson()));
    }
    if (!prefs.flush())
        return false;
    FileSecretStore secrets(appSupport + QStringLiteral("/secrets.json"));
    secrets.load();
    secrets.set(QStringLiteral("accessToken"),
                restaurant.account().value(QLatin1String("accessToken")).toString());
    // Success is judged by the file being on disk after the token is set.
    return QFile::exists(appSupport + QStringLiteral("/secrets.json"));
}

bool pairWindcave(const QString &appSupport, const QString &stationId) {
    Preferences prefs(appSupport + QStringLiteral("/preferences.json"));
    // Reads the file before setting the two keys, because it also holds what seedKiosk() stored.
    prefs.load();
    prefs.setString(QStringLiteral("windcaveStationId"), stationId);
    prefs.setBool(QStringLiteral("windcavePaired"), true);
    return prefs.flush();
}

} // namespace DemoSeed
