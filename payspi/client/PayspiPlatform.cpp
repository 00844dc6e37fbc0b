/*
 * Gives each operation of a transport a default body that throws PayspiNotImplemented with the
 * operation's name. A transport overrides what its terminal offers; a call to anything else ends
 * here. None of these bodies contains co_await or co_return, so they are plain functions although
 * they return tasks: the exception leaves the call itself and no task is ever made. A caller
 * therefore has to expect a throw at the call as well as one from awaiting the task.
 */
#include "PayspiPlatform.h"

namespace payspi {

namespace {
// [[noreturn]] lets the bodies below end without a return value, also where a task or a list is
// promised. Removing it would bring missing-return warnings for them.
[[noreturn]] void notImplemented(const char *operation) {
    throw PayspiNotImplemented(QString::fromLatin1(operation));
}
} // namespace

// Adding a co_return here would turn the body into a coroutine and move the exception into the
// returned task, where a caller that drops the task would not see it.
QCoro::Task<> PayspiPlatform::init(const std::optional<QString> &, const std::optional<QString> &,
                                   const PayspiInitOptions &) {
    notImplemented("init");
}
QCoro::Task<> PayspiPlatform::start() {
    notImplemented("start");
}
QCoro::Task<> PayspiPlatform::pair() {
    notImplemented("pair");
}
QCoro::Task<> PayspiPlatform::unpair() {
    notImplemented("unpair");
}
QCoro::Task<> PayspiPlatform::dispose() {
    notImplemented("dispose");
}
QCoro::Task<> PayspiPlatform::setPosId(const QString &) {
    notImplemented("setPosId");
}
QCoro::Task<> PayspiPlatform::setSerialNumber(const QString &) {
    notImplemented("setSerialNumber");
}
QCoro::Task<> PayspiPlatform::setEftposAddress(const QString &) {
    notImplemented("setEftposAddress");
}
QCoro::Task<> PayspiPlatform::setSignatureFlowOnEftpos(bool) {
    notImplemented("setSignatureFlowOnEftpos");
}
QCoro::Task<> PayspiPlatform::setPromptForCustomerCopyOnEftpos(bool) {
    notImplemented("setPromptForCustomerCopyOnEftpos");
}
void PayspiPlatform::setAppKey(const QString &) {
    notImplemented("setAppKey");
}
void PayspiPlatform::setMerchantId(const QString &) {
    notImplemented("setMerchantId");
}
void PayspiPlatform::setUsername(const QString &) {
    notImplemented("setUsername");
}
void PayspiPlatform::setSecrets(const QVariantMap &) {
    notImplemented("setSecrets");
}
QCoro::Task<> PayspiPlatform::setTenantCode(const QString &) {
    notImplemented("setTenantCode");
}
QCoro::Task<QList<Tenant>> PayspiPlatform::getTenantsList(const QString &) {
    notImplemented("getTenantsList");
}
QCoro::Task<> PayspiPlatform::pairingConfirmCode() {
    notImplemented("pairingConfirmCode");
}
QCoro::Task<> PayspiPlatform::pairingCancel() {
    notImplemented("pairingCancel");
}
QCoro::Task<> PayspiPlatform::ackFlowEndedAndBackToIdle() {
    notImplemented("ackFlowEndedAndBackToIdle");
}
QCoro::Task<> PayspiPlatform::initiatePurchaseTx(const QString &, int, int, int, bool) {
    notImplemented("initiatePurchaseTx");
}
QCoro::Task<> PayspiPlatform::acceptSignature(bool) {
    notImplemented("acceptSignature");
}
QCoro::Task<> PayspiPlatform::cancelTransaction() {
    notImplemented("cancelTransaction");
}
// Throws too, so a transport without events must override this with an empty body if callers
// install a handler on it regardless.
void PayspiPlatform::handleMethodCall(PayspiMethodCallHandler) {
    notImplemented("handleMethodCall");
}
QCoro::Task<QString> PayspiPlatform::getTerminalStatus() {
    notImplemented("getTerminalStatus");
}
QCoro::Task<> PayspiPlatform::timApiConnect() {
    notImplemented("timApiConnect");
}
QCoro::Task<> PayspiPlatform::timApiLogin() {
    notImplemented("timApiLogin");
}
QCoro::Task<> PayspiPlatform::timApiActivate() {
    notImplemented("timApiActivate");
}
QCoro::Task<> PayspiPlatform::timApiDeactivate() {
    notImplemented("timApiDeactivate");
}
QCoro::Task<> PayspiPlatform::timApiLogout() {
    notImplemented("timApiLogout");
}
QCoro::Task<> PayspiPlatform::timApiDisconnect() {
    notImplemented("timApiDisconnect");
}
QCoro::Task<> PayspiPlatform::timApiCharge(int) {
    notImplemented("timApiCharge");
}
QCoro::Task<> PayspiPlatform::timApiCancel() {
    notImplemented("timApiCancel");
}

} // namespace payspi
