/*
 * Answers the terminal plugin's method calls from a script instead of a device. A call on the
 * first channel gets its reply at once, and the outcome follows as an event map on the second
 * channel, through later() and send(). A purchase takes its own path: startPurchase() arms a
 * timer, and either finishPurchase() or cancelPurchase() ends it, with m_purchase marking that one
 * is running. The script is shared by the whole process, while login state, POS id and sequence
 * number belong to the instance. Events go out only between "listen" and "cancel" on the event
 * channel.
 */
#include "TimApiSimulator.h"

#include "codec/MethodCodec.h"

#include <QTimer>

#include <cmath>
#include <cstdio>

namespace timapisim {

using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodCall;
using embedder::MethodResult;

namespace {
// Created on first use and shared by every instance, so setScript() works before a simulator
// exists. Until then it holds the struct's defaults: pairing ok, purchase approved, no delay, no
// surcharge.
SimulatorScript &activeScript() {
    static SimulatorScript s;
    return s;
}

// Builds an event map with its "type" entry first; the other entries are added after it.
EncodableMap typed(const char *type, std::initializer_list<EncodableMap::Entry> more = {}) {
    EncodableMap map{{"type", type}};
    for (const auto &entry : more)
        map.set(entry.first, entry.second);
    return map;
}

// The cents are padded to two digits, so 1205 gives "12.05" and 5 gives "0.05".
std::string money(int64_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}
} // namespace

void TimApiSimulator::setScript(const SimulatorScript &script) {
    activeScript() = script;
}

SimulatorScript TimApiSimulator::script() {
    return activeScript();
}

void TimApiSimulator::RegisterWithRegistrar(embedder::PluginRegistrar *registrar) {
    registrar->addPlugin(std::make_unique<TimApiSimulator>(registrar->messenger()));
}

TimApiSimulator::TimApiSimulator(embedder::BinaryMessenger *messenger)
    : m_messenger(messenger)
    , m_channel(std::make_unique<embedder::MethodChannel>(messenger, "payspi_timapi"))
    , m_events(std::make_unique<embedder::MethodChannel>(messenger, "payspi_timapi_events"))
    , m_timers(std::make_unique<QObject>()) {
    // Both handlers capture this, so the destructor has to clear them.
    m_channel->setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        handleCall(call, std::move(result));
    });
    m_events->setMethodCallHandler([this](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        handleEventsCall(call, std::move(result));
    });
}

TimApiSimulator::~TimApiSimulator() {
    // The pending timers go first: destroying a timer's context object drops its callback, so no
    // event fires into a half-destroyed simulator. Clearing the handlers then keeps later calls
    // from reaching it.
    m_purchase.reset();
    m_timers.reset();
    m_channel->setMethodCallHandler({});
    m_events->setMethodCallHandler({});
}

void TimApiSimulator::handleEventsCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    if (call.method() == "listen") {
        m_listening = true;
        result->success();
    } else if (call.method() == "cancel") {
        m_listening = false;
        result->success();
    } else {
        result->notImplemented();
    }
}

void TimApiSimulator::handleCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    const std::string &m = call.method();
    // Read once for this call; later() reads the delay itself when it schedules an event.
    const SimulatorScript::Pairing pairing = script().pairing;
    if (m == "timApiInit") {
        if (const auto *map = call.arguments().as<EncodableMap>()) {
            // A missing posId, or one that is not a string, leaves the previous value in place.
            if (const auto *posId = map->find("posId"); posId && posId->is<std::string>())
                m_posId = *posId->as<std::string>();
        }
        result->success(std::string("Simulated terminal ready."));
    } else if (m == "timApiStartListening" || m == "timApiPair" || m == "timApiPairingConfirmCode" ||
               m == "timApiPairingCancel") {
        result->success();
    } else if (m == "timApiConnect") {
        // The reply only says that the request was taken. Whether it worked comes with the event:
        // success, failure or, for silent pairing, no event at all.
        result->success();
        if (pairing == SimulatorScript::Pairing::ok) {
            // The state changes now, not when the event arrives, so with a delay of 1500 ms
            // getTerminalStatus already says LOGGED_OUT while connectCompleted is still on its
            // way.
            m_login = Login::loggedOut;
            later(typed("connectCompleted", {{"status", "success"}}));
        } else if (pairing == SimulatorScript::Pairing::failed) {
            later(typed("connectCompleted", {{"status", "failure"}}));
        }
    } else if (m == "timApiLogin") {
        result->success();
        if (pairing == SimulatorScript::Pairing::ok) {
            m_login = Login::loggedIn;
            later(typed("loginCompleted", {{"status", "success"}}));
            later(typed("terminalStatusChanged", {{"connectionStatus", "LOGGED_IN"}}));
        }
    } else if (m == "timApiActivate") {
        result->success();
        if (pairing == SimulatorScript::Pairing::ok)
            later(typed("activateCompleted", {{"status", "success"}}));
    } else if (m == "timApiDeactivate") {
        // Deactivate, logout and disconnect ignore the pairing setting, so the unpair chain
        // completes under a failed or silent script too.
        result->success();
        later(typed("deactivateCompleted"));
    } else if (m == "timApiLogout") {
        result->success();
        m_login = Login::loggedOut;
        later(typed("logoutCompleted"));
    } else if (m == "timApiDisconnect") {
        result->success();
        m_login = Login::disconnected;
        later(typed("disposed", {{"status", "success"}}));
    } else if (m == "getTerminalStatus") {
        result->success(statusText());
    } else if (m == "timApiStartTransaction") {
        // With a silent script neither a timer nor a cancel clears m_purchase, so each new start
        // is refused until the script is changed and a cancel comes in.
        if (m_purchase) {
            result->error("REQUEST_PENDING", "A purchase is already running.");
            return;
        }
        result->success();
        startPurchase(call.arguments());
    } else if (m == "timApiCancel" || m == "timApiCancelTransaction") {
        result->success();
        cancelPurchase();
    } else {
        result->notImplemented();
    }
}

void TimApiSimulator::startPurchase(const EncodableValue &arguments) {
    // Cleared first, so a call without these arguments cannot reuse the previous purchase's
    // reference or amount.
    m_posRefId.clear();
    m_amountCents = 0;
    if (const auto *map = arguments.as<EncodableMap>()) {
        if (const auto *ref = map->find("posRefId"); ref && ref->is<std::string>())
            m_posRefId = *ref->as<std::string>();
        // Only a double is taken; another type leaves the amount at 0. Rounding to the nearest
        // cent turns 1233.9999 into 1234, where a plain cast would give 1233.
        if (const auto *amount = map->find("amount"); amount && amount->is<double>())
            m_amountCents = std::llround(*amount->as<double>());
    }
    m_purchase = std::make_unique<QObject>();
    if (script().purchase == SimulatorScript::Purchase::silent)
        return; // the terminal never answers, not even a cancel
    // The delay is fixed here, but finishPurchase() reads the outcome when the timer fires. Having
    // m_purchase as its context lets a cancel stop the timer by destroying that object.
    QTimer::singleShot(script().delayMs, m_purchase.get(), [this] { finishPurchase(); });
}

void TimApiSimulator::cancelPurchase() {
    if (!m_purchase || script().purchase == SimulatorScript::Purchase::silent)
        return;
    // Drops the timer with its context, so finishPurchase() cannot run as well and the purchase
    // ends with one event. The cancel event hangs on m_timers instead, since m_purchase is gone by
    // then.
    m_purchase.reset();
    // The terminal gives up at once, whatever its usual pace.
    later(0, typed("error", {{"source", "transactionCompleted"},
                             {"message", "Transaction cancelled"},
                             {"resultCode", "USER_CANCEL"},
                             {"localizedMessage", "The purchase was cancelled"}}));
}

void TimApiSimulator::finishPurchase() {
    // Released after this call returns: the timer that runs it belongs to the purchase.
    QObject *done = m_purchase.release();
    // m_purchase is already empty here, so a start that arrives while the result is being sent is
    // accepted.
    done->deleteLater();
    // A copy, so the outcome, the total and the receipts all use the same script.
    const SimulatorScript s = script();
    switch (s.purchase) {
    case SimulatorScript::Purchase::approved: {
        // Only approved purchases use up a number. The first one gets 1, hence "SIM-1", "SIMACQ-1"
        // and "SIX-1".
        const std::string seq = std::to_string(++m_sequence);
        // The total includes the surcharge: 1000 cents plus 25 gives "10.25" on the receipt, and
        // the event carries amountInCents 1025 with surchargeAmount 25.
        const std::string total = money(m_amountCents + s.surchargeCents);
        auto receipt = [&](const char *copy) {
            return std::string("SIMULATED TERMINAL\nPOS ") + m_posId + "\nPURCHASE  AUD " +
                   money(m_amountCents) + "\nSURCHARGE AUD " + money(s.surchargeCents) + "\nTOTAL     AUD " +
                   total + "\nAPPROVED  SEQ " + seq + "\n" + copy + " COPY";
        };
        send(typed(
            "transactionCompleted",
            {{"amountInCents", int64_t(m_amountCents + s.surchargeCents)},
             {"amountExponent", int32_t(2)},
             {"surchargeAmount", int32_t(s.surchargeCents)},
             {"surchargeExponent", int32_t(2)},
             {"posRefId", m_posRefId},
             {"currency", "AUD"},
             {"transactionType", "PURCHASE"},
             {"transRef", "SIM-" + seq},
             {"transSeq", seq},
             {"acqId", "SIM"},
             {"acqTransRef", "SIMACQ-" + seq},
             {"sixTrxRefNum", "SIX-" + seq},
             {"receipts",
              EncodableList{EncodableMap{{"recipient", "MERCHANT"}, {"value", receipt("MERCHANT")}},
                            EncodableMap{{"recipient", "CARDHOLDER"}, {"value", receipt("CARDHOLDER")}}}}}));
        break;
    }
    case SimulatorScript::Purchase::declined:
        send(typed("error", {{"source", "transactionCompleted"},
                             {"message", "Transaction declined"},
                             {"resultCode", "DECLINED"},
                             {"localizedMessage", "The card was declined"}}));
        break;
    case SimulatorScript::Purchase::error:
        // A lost connection also ends the login, so getTerminalStatus reports DISCONNECTED until
        // the next connect or login succeeds.
        m_login = Login::disconnected;
        send(typed("error", {{"source", "transactionCompleted"},
                             {"message", "Connection to the terminal lost"},
                             {"resultCode", "API_CONNECTION_LOST_TERMINAL"},
                             {"localizedMessage", "The terminal does not answer"}}));
        break;
    // Reached only when the script turned silent while the timer ran. No event goes out, yet the
    // purchase is over and a new one may start.
    case SimulatorScript::Purchase::silent:
        break;
    }
}

void TimApiSimulator::later(EncodableMap event) {
    later(script().delayMs, std::move(event));
}

void TimApiSimulator::later(int delayMs, EncodableMap event) {
    // Even a delay of 0 waits for the event loop, so the caller's reply goes out before the event.
    // The context object m_timers ties the callback to this instance's lifetime.
    QTimer::singleShot(delayMs, m_timers.get(), [this, event = std::move(event)] { send(event); });
}

void TimApiSimulator::send(const EncodableMap &event) {
    // Checked on delivery, not when scheduling: an event still waiting when "listen" arrives is
    // sent, and one that comes due after "cancel" is dropped, not kept.
    if (m_listening)
        m_messenger->send("payspi_timapi_events", embedder::MethodCodec::encodeSuccess(event));
}

std::string TimApiSimulator::loginName(Login login) {
    switch (login) {
    case Login::loggedIn:
        return "LOGGED_IN";
    case Login::loggedOut:
        return "LOGGED_OUT";
    case Login::disconnected:
        break;
    }
    return "DISCONNECTED";
}

std::string TimApiSimulator::statusText() const {
    return "terminalId=SIM00001, posId=" + m_posId + ", connectionStatus=" + loginName(m_login) +
           ", simulated=true";
}

} // namespace timapisim

extern "C" void TimApiSimulatorRegisterWithRegistrar(VxRegistrar *registrar) {
    // Without a registrar for the handle nothing is registered.
    if (auto *r = embedder::PluginRegistrar::forHandle(registrar))
        timapisim::TimApiSimulator::RegisterWithRegistrar(r);
}
