#pragma once

#include "SimulatorScript.h"

#include "codec/EncodableValue.h"
#include "wrapper/MethodCall.h"
#include "wrapper/MethodChannel.h"
#include "wrapper/MethodResult.h"
#include "wrapper/Plugin.h"
#include "wrapper/PluginRegistrar.h"

#include <QObject>

#include <memory>

namespace timapisim {

// A stand-in for the TIM API terminal plugin, for demos and tests on machines without a terminal:
// it answers every call of "payspi_timapi" and plays a terminal on "payspi_timapi_events" (the
// connect, login and activate chain, the unpair chain, the login state, and a purchase that is
// approved, declined, fails on a lost connection or is never answered), as the script says.
// Everything runs on the host's main thread; its timers end with it.
class TimApiSimulator : public embedder::Plugin {
public:
    // Read at every call, so a test may change it between purchases.
    static void setScript(const SimulatorScript &script);
    [[nodiscard]] static SimulatorScript script();
    static void RegisterWithRegistrar(embedder::PluginRegistrar *registrar);

    explicit TimApiSimulator(embedder::BinaryMessenger *messenger);
    ~TimApiSimulator() override;

private:
    enum class Login { disconnected, loggedOut, loggedIn };

    void handleCall(const embedder::MethodCall &call, std::unique_ptr<embedder::MethodResult> result);
    void handleEventsCall(const embedder::MethodCall &call, std::unique_ptr<embedder::MethodResult> result);
    void startPurchase(const embedder::EncodableValue &arguments);
    void cancelPurchase();
    void finishPurchase();
    // Sends the event after the script's delay, after the reply of the call that caused it.
    void later(embedder::EncodableMap event);
    void later(int delayMs, embedder::EncodableMap event);
    void send(const embedder::EncodableMap &event);
    [[nodiscard]] std::string statusText() const;
    [[nodiscard]] static std::string loginName(Login login);

    embedder::BinaryMessenger *m_messenger;
    std::unique_ptr<embedder::MethodChannel> m_channel;
    std::unique_ptr<embedder::MethodChannel> m_events;
    // Parent of every pending timer.
    std::unique_ptr<QObject> m_timers;
    bool m_listening = false;
    Login m_login = Login::disconnected;
    std::string m_posId = "12345678";
    // The running purchase; its own timer so that a cancel can stop it.
    std::unique_ptr<QObject> m_purchase;
    std::string m_posRefId;
    int64_t m_amountCents = 0;
    int m_sequence = 0;
};

} // namespace timapisim

extern "C" void TimApiSimulatorRegisterWithRegistrar(VxRegistrar *registrar);
