/*
 * Static front for the payment transport: one process-wide state holds the messenger, the factory
 * and the current transport, and calls are forwarded to that transport. Set the messenger and
 * factory before init, which picks the transport for the terminal type. Commands run through
 * started, so a failure inside their task ends up in the log, while methods that return a task
 * leave waiting and error handling to the caller.
 */
#include "Payspi.h"

#include "PayspiLogging.h"
#include "SpiMethodChannel.h"

namespace payspi {
namespace {

// Owns the transport but not the messenger, which must outlive the transports built on it.
struct FacadeState {
    VxMessenger *messenger = nullptr;
    Payspi::TransportFactory factory;
    std::unique_ptr<PayspiPlatform> transport;
};

FacadeState &state() {
    // Created on first use and shared by every Payspi call, so choices made in one place hold for
    // the whole process.
    static FacadeState s;
    return s;
}

// Taking the task by value keeps it in this coroutine's frame until it ends. `what` is only a
// pointer and is read after the wait, so pass a string literal.
QCoro::Task<> runStarted(QCoro::Task<> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcPayspi) << what << "failed:" << e.what();
    }
}

// The call itself runs now, so what it throws at once reaches the caller.
void started(QCoro::Task<> &&task, const char *what) {
    // Nobody waits for the returned task, so callers can't tell when the command has finished or
    // whether it failed later.
    runStarted(std::move(task), what);
}

} // namespace

void Payspi::setMessenger(VxMessenger *messenger) {
    // Takes effect when the next SpiMethodChannel is built; the transport already held is not
    // rebuilt.
    state().messenger = messenger;
}

void Payspi::setTransportFactory(TransportFactory factory) {
    state().factory = std::move(factory);
}

void Payspi::reset() {
    // Drops only the transport. The messenger and the factory stay, so the next call builds a
    // fresh SpiMethodChannel from them.
    state().transport.reset();
}

PayspiPlatform &Payspi::transport() {
    auto &s = state();
    // Built on demand, so a call made before init still has a transport. The returned reference is
    // good only until reset or init replaces the object.
    if (!s.transport)
        s.transport = std::make_unique<SpiMethodChannel>(s.messenger);
    return *s.transport;
}

void Payspi::init(const std::optional<QString> &eftposAddress, const std::optional<QString> &posId,
                  const QString &type, PayspiInitOptions options) {
    auto &s = state();
    // WINDCAVE keeps the transport already held, or gets the default one through transport()
    // below. Any other type replaces it on each init, even when the type is the same as before.
    if (type != QLatin1String("WINDCAVE")) {
        std::unique_ptr<PayspiPlatform> next;
        // Only these two types ask the factory. Without a factory, or when it returns null, they
        // fall back to SpiMethodChannel like the rest.
        if ((type == QLatin1String("THUMBZUP") || type == QLatin1String("ANZ")) && s.factory)
            next = s.factory(type);
        if (!next)
            next = std::make_unique<SpiMethodChannel>(s.messenger);
        // Destroys the previous transport, so references taken from transport() before this point
        // must not be used again.
        s.transport = std::move(next);
    }
    // Fills in only an unset name; one that is set but empty is passed on as it is.
    if (!options.username)
        options.username = QStringLiteral("default");
    // These two override whatever the caller put in the options: printing is off and no port
    // reaches the transport.
    options.enablePrinting = false;
    options.port.reset();
    started(transport().init(eftposAddress, posId, options), "init");
}

void Payspi::start() {
    qCDebug(lcPayspi) << ".......start";
    started(transport().start(), "start");
}
void Payspi::pair() {
    started(transport().pair(), "pair");
}
void Payspi::unpair() {
    started(transport().unpair(), "unpair");
}
void Payspi::dispose() {
    started(transport().dispose(), "dispose");
}
void Payspi::setPosId(const QString &posId) {
    started(transport().setPosId(posId), "setPosId");
}
void Payspi::setSerialNumber(const QString &serialNumber) {
    started(transport().setSerialNumber(serialNumber), "setSerialNumber");
}
void Payspi::setEftposAddress(const QString &address) {
    started(transport().setEftposAddress(address), "setEftposAddress");
}
void Payspi::setSignatureFlowOnEftpos(bool value) {
    started(transport().setSignatureFlowOnEftpos(value), "setSignatureFlowOnEftpos");
}
void Payspi::setPromptForCustomerCopyOnEftpos(bool value) {
    started(transport().setPromptForCustomerCopyOnEftpos(value), "setPromptForCustomerCopyOnEftpos");
}
void Payspi::setAppKey(const QString &appKey) {
    // This setter and the next three go straight to the transport without started, so no failure
    // is logged here.
    transport().setAppKey(appKey);
}
void Payspi::setMerchantId(const QString &merchantId) {
    transport().setMerchantId(merchantId);
}
void Payspi::setUsername(const QString &username) {
    transport().setUsername(username);
}
void Payspi::setSecrets(const QVariantMap &secrets) {
    transport().setSecrets(secrets);
}
void Payspi::setTenantCode(const QString &tenantCode) {
    started(transport().setTenantCode(tenantCode), "setTenantCode");
}
QCoro::Task<QList<Tenant>> Payspi::getTenantsList(const QString &apiKey) {
    // The task goes back unwrapped, so the caller must await it and gets its exceptions, which are
    // not logged here.
    return transport().getTenantsList(apiKey);
}
void Payspi::pairingConfirmCode() {
    started(transport().pairingConfirmCode(), "pairingConfirmCode");
}
void Payspi::pairingCancel() {
    started(transport().pairingCancel(), "pairingCancel");
}
void Payspi::ackFlowEndedAndBackToIdle() {
    started(transport().ackFlowEndedAndBackToIdle(), "ackFlowEndedAndBackToIdle");
}
void Payspi::initiatePurchaseTx(const QString &posRefId, int purchaseAmount) {
    // The facade offers only the reference and the purchase amount; the transport's other three
    // arguments are fixed at 0, 0 and false.
    started(transport().initiatePurchaseTx(posRefId, purchaseAmount, 0, 0, false), "initiatePurchaseTx");
}
void Payspi::acceptSignature(bool accepted) {
    started(transport().acceptSignature(accepted), "acceptSignature");
}
void Payspi::cancelTransaction() {
    started(transport().cancelTransaction(), "cancelTransaction");
}
void Payspi::handleMethodCall(PayspiMethodCallHandler handler) {
    // The handler goes to the transport held at this moment. Call this after init, since init may
    // put a different transport in place.
    transport().handleMethodCall(std::move(handler));
}
QCoro::Task<QString> Payspi::getTerminalStatus() {
    return transport().getTerminalStatus();
}
QCoro::Task<> Payspi::timApiConnect() {
    // Like the other timApi calls, this hands its task to the caller. Await each one before
    // starting a step that depends on it, as nothing here puts them in order.
    return transport().timApiConnect();
}
QCoro::Task<> Payspi::timApiLogin() {
    return transport().timApiLogin();
}
QCoro::Task<> Payspi::timApiActivate() {
    return transport().timApiActivate();
}
QCoro::Task<> Payspi::timApiDeactivate() {
    return transport().timApiDeactivate();
}
QCoro::Task<> Payspi::timApiLogout() {
    return transport().timApiLogout();
}
QCoro::Task<> Payspi::timApiDisconnect() {
    return transport().timApiDisconnect();
}
QCoro::Task<> Payspi::timApiCharge(int amount) {
    return transport().timApiCharge(amount);
}
QCoro::Task<> Payspi::timApiCancel() {
    return transport().timApiCancel();
}

} // namespace payspi
