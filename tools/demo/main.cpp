// vornex-demo-peers: the demo restaurant's backend, card-terminal client, station, printers and
// document store, all on loopback addresses, until SIGINT or SIGTERM. With --commands, lines on
// standard input take the backend down and back up and break the station link (DemoControl).
#include "DemoBackend.h"
#include "DemoControl.h"
#include "DemoLinklyCloud.h"
#include "DemoPrinter.h"
#include "DemoSeed.h"
#include "DemoStation.h"
#include "DemoTerminal.h"
#include "DemoThumbzup.h"
#include "DemoWallets.h"
#include "FakeDocumentStoreRest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// A signal handler may do very little, and Qt calls are not among what it may do. So the handler
// only sets this flag, whose type can be written from a handler, and a timer in main() reads it.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

// The flush matters when standard output is a pipe: it is then block-buffered, and a program
// waiting for a line such as "ready" would not see it until the buffer filled or the process
// ended.
void say(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Ends the process from any depth with status 1. std::exit does not unwind main(), so the
// destructors of peers already started there do not run. Being noreturn, it lets callers carry on
// below the check as if the value were good.
[[noreturn]] void fail(const QString &why) {
    std::fprintf(stderr, "vornex-demo-peers: %s\n", qPrintable(why));
    std::exit(1);
}

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
};

// "127.0.0.2:9100"; loopback addresses only.
Endpoint endpoint(const QString &text, const char *option) {
    const qsizetype colon = text.lastIndexOf(u':');
    Endpoint e;
    bool ok = false;
    e.address = QHostAddress(text.left(colon));
    e.port = quint16(text.mid(colon + 1).toUInt(&ok));
    // Text that is no address gives a null QHostAddress, which is not loopback, so it fails here
    // too. isLoopback() also accepts the IPv6 address ::1, and the protocol test turns that away.
    if (colon < 0 || !ok || !e.address.isLoopback() || e.address.protocol() != QAbstractSocket::IPv4Protocol)
        fail(QStringLiteral("--%1 wants a 127.x.x.x address and a port, not \"%2\"")
                 .arg(QLatin1String(option), text));
    return e;
}

quint16 portOption(const QCommandLineParser &p, const char *name) {
    bool ok = false;
    const uint port = p.value(QLatin1String(name)).toUInt(&ok);
    // The range is checked before the cast, because quint16(65536) would be 0, and 0 asks for any
    // free port. Empty, negative or non-numeric text leaves ok false.
    if (!ok || port > 65535)
        fail(QStringLiteral("--%1 wants a port number").arg(QLatin1String(name)));
    return quint16(port);
}

} // namespace

// Starts the peers one by one, each checked before the next, then seeds the kiosk folder, writes
// the config, prints the addresses and runs the event loop. Seeding and the config come after the
// peers because they use addresses and ports that are known only once the peers listen. The peers
// are locals, so they live until main() returns and are then destroyed in reverse order.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vornex-demo-peers"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The demo restaurant's peers on loopback addresses."));
    p.addHelpOption();
    // Adds an option that takes a value and has a default, so p.value() works whether or not the
    // option was given. The options with an empty default, such as --seed-kiosk and
    // --write-config, are tested below with isEmpty(), where empty means not wanted.
    const auto option = [&p](const char *name, const char *help, const QString &value) {
        p.addOption(
            QCommandLineOption(QLatin1String(name), QLatin1String(help), QStringLiteral("value"), value));
    };
    // The build must define this macro as a string literal, since QStringLiteral accepts nothing
    // else.
    const QString dataDir = QStringLiteral(VORNEX_DEMO_DATA_DIR);
    option("data", "restaurant file", dataDir + QStringLiteral("/restaurant.json"));
    option("images", "folder of the logo and advert images", dataDir + QStringLiteral("/images"));
    option("backend-port", "backend port on 127.0.0.1 (0: any)", QStringLiteral("18080"));
    option("document-store-port", "document store port on 127.0.0.1 (0: any)", QStringLiteral("18081"));
    option("terminal-port", "card-terminal client port on 127.0.0.1 (0: any)", QStringLiteral("2011"));
    option("card-outcome", "approve, decline, signature, cancel or hang-up", QStringLiteral("approve"));
    option("card-delay-ms", "time the customer takes to present a card", QStringLiteral("2500"));
    option("linkly-port", "Linkly Cloud port on 127.0.0.1 (0: any)", QStringLiteral("0"));
    option("linkly-outcome", "approve, decline, late or never", QStringLiteral("approve"));
    option("linkly-step-ms", "time between the PIN pad's answers", QStringLiteral("1200"));
    option("thumbzup-port", "Thumbzup terminal port on 127.0.0.1 (0: any)", QStringLiteral("8080"));
    option("card-provider", "the seeded kiosk's card provider: none or THUMBZUP", QStringLiteral("none"));
    option("station-port", "station port on 127.0.0.1 (0: any)", QStringLiteral("7000"));
    option("huepay-port", "HuePay gateway port on 127.0.0.1 (0: any)", QStringLiteral("18084"));
    option("pyng-port", "Pyng checkout port on 127.0.0.1 (0: any)", QStringLiteral("18085"));
    option("wallet-outcome", "paid, declined, expired, late or never", QStringLiteral("paid"));
    option("wallet-pending", "pending answers before the wallet outcome", QStringLiteral("2"));
    option("wallets", "direct (the kiosk pays at the wallets) or backend (the backend gives the code)",
           QStringLiteral("direct"));
    option("windcave-outcome", "approve or decline", QStringLiteral("approve"));
    option("receipt-printer", "receipt printer address:port", QStringLiteral("127.0.0.2:9100"));
    option("kitchen-printer", "kitchen printer address:port", QStringLiteral("127.0.0.3:9100"));
    option("prints", "folder the printers file their documents in",
           QDir::currentPath() + QStringLiteral("/demo-prints"));
    option("seed-kiosk", "a kiosk application-support folder to prepare, signed in to the demo store",
           QString());
    // Added directly, not through the lambda above, because it is a plain switch without a value.
    // It is read with isSet().
    p.addOption(QCommandLineOption(QStringLiteral("commands"),
                                   QStringLiteral("read commands (\"backend down\", \"backend up\", "
                                                  "\"station drop-next-order\") from standard input")));
    option("station-log", "append each message the station takes to this file", QString());
    option("request-log", "append each request the backend takes to this file", QString());
    option("seed-windcave", "pair the seeded kiosk with this Windcave station id", QString());
    option("write-config", "write a kiosk installation config pointing at these peers to this file",
           QString());
    option("anz-simulator",
           "pay by ANZ on the kiosk's simulated TIM API terminal with this script, for example "
           "purchase=approved,delayMs=2500 (see payspi/timapi-simulator/README.md)",
           QString());
    // On --help or an unknown option this call prints its text and exits, so the code below runs
    // only after a good parse. It does not look at the values, which are checked where they are
    // used.
    p.process(app);

    DemoBackend backend(p.value(QStringLiteral("data")), p.value(QStringLiteral("images")));
    // Two failures are told apart here: a false return means the port could not be opened, while a
    // LoadError carries its own text about the restaurant data, which is passed on as the reason.
    try {
        if (!backend.start(portOption(p, "backend-port")))
            fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the backend")
                     .arg(p.value(QStringLiteral("backend-port"))));
    } catch (const DemoRestaurant::LoadError &e) {
        fail(QString::fromUtf8(e.what()));
    }
    const DemoRestaurant &shop = backend.restaurant();
    backend.setRequestLog(p.value(QStringLiteral("request-log")));
    const QString wallets = p.value(QStringLiteral("wallets"));
    // Names are matched exactly, case included. With any other word stopped here, the comparison
    // below can treat "not direct" as "backend".
    if (wallets != QLatin1String("direct") && wallets != QLatin1String("backend"))
        fail(QStringLiteral("--wallets is direct or backend"));
    backend.orders().setDirectWallets(wallets == QLatin1String("direct"));
    const QString windcave = p.value(QStringLiteral("windcave-outcome"));
    if (windcave != QLatin1String("approve") && windcave != QLatin1String("decline"))
        fail(QStringLiteral("--windcave-outcome is approve or decline"));
    backend.orders().setWindcaveDeclines(windcave == QLatin1String("decline"));

    // The project id and key go both to the fake store and, further down, into the written kiosk
    // config. Change them here only, so that the two sides still agree.
    const QString projectId = QStringLiteral("vornex-demo");
    const QString apiKey = QStringLiteral("demo-document-store-key");
    FakeDocumentStoreRest documents(projectId, apiKey);
    if (!documents.start(portOption(p, "document-store-port")))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the document store")
                 .arg(p.value(QStringLiteral("document-store-port"))));

    // Built from the backend's server and the document store, so it has to come after both. That
    // order also destroys it before them.
    DemoLinklyCloud linkly(backend.server(), documents);
    if (!DemoLinklyCloud::outcomeFromName(p.value(QStringLiteral("linkly-outcome")).toStdString(),
                                          linkly.cloud().outcome))
        fail(QStringLiteral("--linkly-outcome is approve, decline, late or never"));
    linkly.cloud().stepMs = p.value(QStringLiteral("linkly-step-ms")).toInt();
    if (!linkly.start(portOption(p, "linkly-port")))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for Linkly Cloud")
                 .arg(p.value(QStringLiteral("linkly-port"))));

    DemoTerminal::Options terminalOptions;
    terminalOptions.port = portOption(p, "terminal-port");
    if (!DemoTerminal::outcomeFromName(p.value(QStringLiteral("card-outcome")).toStdString(),
                                       terminalOptions.outcome))
        fail(QStringLiteral("--card-outcome is approve, decline, signature, cancel or hang-up"));
    terminalOptions.cardDelay = std::chrono::milliseconds(p.value(QStringLiteral("card-delay-ms")).toInt());
    terminalOptions.merchantName = shop.storeName().toUpper().toStdString();
    DemoTerminal terminal(terminalOptions);
    // The constructor has no return value to report a failure, so port 0 stands for "not
    // listening". The Thumbzup terminal and the printers are checked the same way below.
    if (terminal.port() == 0)
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the card-terminal client")
                 .arg(terminalOptions.port));

    DemoThumbzup::Options thumbzupOptions;
    thumbzupOptions.port = portOption(p, "thumbzup-port");
    // The name has already passed the card terminal's check above. That check allows "hang-up",
    // which is not among the Thumbzup names, so a false result here does not stop the run.
    DemoThumbzup::outcomeFromName(p.value(QStringLiteral("card-outcome")), thumbzupOptions.outcome);
    thumbzupOptions.cardDelay = terminalOptions.cardDelay;
    {
        const QString config = p.value(QStringLiteral("write-config"));
        thumbzupOptions.certificateDir =
            (config.isEmpty() ? QDir::currentPath() : QFileInfo(config).absolutePath()) +
            QStringLiteral("/thumbzup-tls");
    }
    // Optional: the Termbridge demo runs on without it when its port is taken.
    DemoThumbzup thumbzup(thumbzupOptions);
    const QString provider = p.value(QStringLiteral("card-provider"));
    if (provider != QLatin1String("none") && provider != QLatin1String("THUMBZUP"))
        fail(QStringLiteral("--card-provider is none or THUMBZUP"));
    // A terminal that could not start is fatal only when the kiosk is to pay with it. With "none"
    // the run goes on, its config leaves out the Thumbzup keys, and the start-up lines show the
    // reason from why().
    if (provider == QLatin1String("THUMBZUP") && thumbzup.port() == 0)
        fail(QStringLiteral("the Thumbzup terminal cannot start: ") + thumbzup.why());

    DemoStation station(shop);
    station.setMessageLog(p.value(QStringLiteral("station-log")));
    // Declared after the backend and the station, so it is destroyed before the two objects it
    // commands. It stays null without --commands.
    std::unique_ptr<DemoControl> control;
    if (p.isSet(QStringLiteral("commands")))
        control = std::make_unique<DemoControl>(backend, station);
    if (!station.listen(portOption(p, "station-port")))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the station")
                 .arg(p.value(QStringLiteral("station-port"))));

    WalletOutcome walletOutcome = WalletOutcome::Paid;
    if (!DemoWallets::outcomeFromName(p.value(QStringLiteral("wallet-outcome")), walletOutcome))
        fail(QStringLiteral("--wallet-outcome is paid, declined, expired, late or never"));
    bool pendingOk = false;
    const int pending = p.value(QStringLiteral("wallet-pending")).toInt(&pendingOk);
    // pendingOk is what separates a real 0, meaning no pending answers, from text that is no
    // number, for which toInt() also returns 0.
    if (!pendingOk || pending < 0 || pending > 1000)
        fail(QStringLiteral("--wallet-pending wants a count from 0 to 1000"));
    DemoWallets walletPeers(shop.profile(), walletOutcome, pending);
    // One bool covers both gateways and does not say which port failed, so the message names the
    // two.
    if (!walletPeers.start(portOption(p, "huepay-port"), portOption(p, "pyng-port")))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1 and :%2 for the wallets")
                 .arg(p.value(QStringLiteral("huepay-port")), p.value(QStringLiteral("pyng-port"))));

    // Made absolute once, so the printers and the "prints" line below name the same folder.
    const QString prints = QDir(p.value(QStringLiteral("prints"))).absolutePath();
    const Endpoint receiptAt = endpoint(p.value(QStringLiteral("receipt-printer")), "receipt-printer");
    const Endpoint kitchenAt = endpoint(p.value(QStringLiteral("kitchen-printer")), "kitchen-printer");
    DemoPrinter receipt(QStringLiteral("receipt"), receiptAt.address, receiptAt.port, prints);
    DemoPrinter kitchen(QStringLiteral("kitchen"), kitchenAt.address, kitchenAt.port, prints);
    // Loops over pointers, so the printers are not copied and the message can pick the right
    // option by comparing addresses.
    for (const auto *printer : {&receipt, &kitchen}) {
        if (printer->port() == 0)
            fail(QStringLiteral("cannot listen on %1 for a printer")
                     .arg(printer == &receipt ? p.value(QStringLiteral("receipt-printer"))
                                              : p.value(QStringLiteral("kitchen-printer"))));
    }

    // The order counts: the folder is prepared first, then its card provider is set to Thumbzup,
    // then Windcave is paired. The last two run only inside this block, so --seed-windcave has no
    // effect without --seed-kiosk.
    if (const QString seed = p.value(QStringLiteral("seed-kiosk")); !seed.isEmpty()) {
        const bool anz = !p.value(QStringLiteral("anz-simulator")).isEmpty();
        if (!DemoSeed::seedKiosk(seed, shop, receipt.address(), kitchen.address(), anz))
            fail(QStringLiteral("cannot prepare the kiosk folder ") + seed);
        if (provider == QLatin1String("THUMBZUP") && !DemoThumbzup::seedKiosk(seed))
            fail(QStringLiteral("cannot give the kiosk folder its Thumbzup terminal ") + seed);
        // This station is the Windcave id and hides the DemoStation of the same name until the end
        // of the if. An empty id skips the pairing, as && then never calls pairWindcave().
        if (const QString station = p.value(QStringLiteral("seed-windcave"));
            !station.isEmpty() && !DemoSeed::pairWindcave(seed, station))
            fail(QStringLiteral("cannot pair the kiosk folder with Windcave ") + seed);
    }
    if (const QString configPath = p.value(QStringLiteral("write-config")); !configPath.isEmpty()) {
        // The URLs come from the running peers, not from the options, so a port asked for as 0
        // appears as the one really opened. The live and sandbox keys of Pyng and Linkly Cloud
        // name the same fake, so the kiosk reaches it in either mode.
        QJsonObject config{{QStringLiteral("APIRUI"), backend.baseUrl()},
                           {QStringLiteral("WHERE_AM_I"), QStringLiteral("dev")},
                           {QStringLiteral("APIKEY"), QStringLiteral("DemoKey0000000000000000000000001")},
                           {QStringLiteral("FIRESTORE_BASE_URL"), documents.baseUrl()},
                           {QStringLiteral("FIRESTORE_PROJECT_ID"), projectId},
                           {QStringLiteral("FIRESTORE_API_KEY"), apiKey},
                           {QStringLiteral("HUEPAY_GATEWAY_URL"), walletPeers.huepayUrl()},
                           {QStringLiteral("HUEPAY_NOTIFICATION_URL"),
                            backend.baseUrl() + QStringLiteral("/huepay/callback")},
                           {QStringLiteral("PYNG_BASE_URL"), walletPeers.pyngUrl()},
                           {QStringLiteral("PYNG_SANDBOX_BASE_URL"), walletPeers.pyngUrl()},
                           {QStringLiteral("LINKLYCLOUD_AUTH_URL"), linkly.cloud().authBaseUrl()},
                           {QStringLiteral("LINKLYCLOUD_REST_URL"), linkly.cloud().restBaseUrl()},
                           {QStringLiteral("LINKLYCLOUD_AUTH_SANDBOX_URL"), linkly.cloud().authBaseUrl()},
                           {QStringLiteral("LINKLYCLOUD_REST_SANDBOX_URL"), linkly.cloud().restBaseUrl()},
                           {QStringLiteral("LINKLYCLOUD_POS_VENDOR_ID"), DemoLinklyCloud::kPosVendorId}};
        if (thumbzup.port() != 0) {
            // The kiosk trusts this run's terminal certificate through this file only.
            config.insert(QStringLiteral("THUMBZUP_DOMAIN"), DemoThumbzup::domain());
            // The port is stored as a JSON string, "8080" for 8080. The domain "0.0.1" with the
            // serial "127" in front makes the host 127.0.0.1.
            config.insert(QStringLiteral("THUMBZUP_PORT"), QString::number(thumbzup.port()));
            config.insert(QStringLiteral("THUMBZUP_CA_FILE"), thumbzup.certificateFile());
        }
        if (const QString anzScript = p.value(QStringLiteral("anz-simulator")); !anzScript.isEmpty())
            config.insert(QStringLiteral("TIMAPI_SIMULATOR"), anzScript);
        // Truncate drops an earlier run's config, so no old keys are left behind. The file is
        // closed when this block ends, so it is on disk before "ready" is printed.
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(QJsonDocument(config).toJson()) < 0)
            fail(QStringLiteral("cannot write the kiosk config ") + configPath);
    }

    // These lines report what the peers say they opened, so a caller that asked for port 0 can
    // read the real port here. Each begins with a fixed word that a script can look for.
    say(QStringLiteral("backend %1").arg(backend.baseUrl()));
    say(QStringLiteral("document-store %1").arg(documents.baseUrl()));
    say(QStringLiteral("card-terminal 127.0.0.1:%1").arg(terminal.port()));
    if (thumbzup.port() != 0)
        say(QStringLiteral("thumbzup-terminal 127.0.0.1:%1").arg(thumbzup.port()));
    else
        say(QStringLiteral("thumbzup-terminal off (%1)").arg(thumbzup.why()));
    say(QStringLiteral("station 127.0.0.1:%1").arg(station.port()));
    say(QStringLiteral("receipt-printer %1:%2").arg(receipt.address()).arg(receipt.port()));
    say(QStringLiteral("kitchen-printer %1:%2").arg(kitchen.address()).arg(kitchen.port()));
    say(QStringLiteral("huepay %1").arg(walletPeers.huepayUrl()));
    say(QStringLiteral("pyng %1").arg(walletPeers.pyngUrl()));
    say(QStringLiteral("prints %1").arg(prints));
    say(QStringLiteral("linkly-cloud %1").arg(linkly.baseUrl()));
    // The demo PIN pad's account, for staff to type on the EFTPOS settings page.
    say(QStringLiteral("linkly-cloud-account %1 %2 %3")
            .arg(linkly.cloud().username, linkly.cloud().password, linkly.cloud().pairCode));
    // Printed last, after the peers have started and any seeding and config writing is done, so a
    // script can wait for this line before it starts the kiosk. Keep new start-up steps above it.
    say(QStringLiteral("ready"));

    // From here on a signal no longer ends the process at once. It goes through the event loop, so
    // main() returns normally and the peers are destroyed.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer stopCheck;
    // Setting the flag does not wake the event loop, so it is polled. With the 100 ms interval a
    // stop is noticed about a tenth of a second after the signal at the latest, if the loop is not
    // busy.
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(100);
    // Blocks until quit() is called, which makes the code 0. The peers are still alive when
    // "stopped" is printed and go away as main() returns.
    const int code = QCoreApplication::exec();
    say(QStringLiteral("stopped"));
    return code;
}
