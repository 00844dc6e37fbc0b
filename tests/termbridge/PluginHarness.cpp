/*
 * Drives a plugin from the test thread by draining the hub until a condition holds or time runs
 * out. The hub's wake callback sets m_woken under the mutex and notifies, and pumpUntil sleeps on
 * that flag between drains. Events and replies are appended to m_arrivals, and the waiting helpers
 * are conditions over that log. The mutex covers m_woken only, not the log.
 */
#include "PluginHarness.h"

namespace termbridgetest {

using embedder::EncodableMap;
using embedder::EncodableValue;

// The handler is set before the plugin registers, so an event sent during registration already has
// a receiver.
PluginHarness::PluginHarness(Register registerPlugin)
    : m_hub([this] {
        std::lock_guard lock(m_mutex);
        m_woken = true;
        m_cv.notify_all();
    })
    , m_app(m_hub.appMessenger())
    , m_channel(&m_app, "payspi") {
    m_channel.setMethodCallHandler(
        [this](const embedder::MethodCall &call, std::unique_ptr<embedder::MethodResult> r) {
            m_arrivals.push_back({Arrival::Event, call.method(), {}, call.arguments()});
            r->success();
        });
    registerPlugin(m_hub.registrar("termbridge"));
}

PluginHarness::~PluginHarness() {
    // Runs while the channel, the log and the mutex used by the callbacks still exist.
    m_hub.shutdown();
}

embedder::MethodReply PluginHarness::call(const std::string &method, const EncodableValue &args) {
    bool done = false;
    embedder::MethodReply result;
    // Stands as the answer when the pump times out before a reply comes.
    result.kind = embedder::MethodReply::Kind::Error;
    result.code = "no reply";
    m_channel.invokeMethod(method, args, [&, method](const embedder::MethodReply &reply) {
        m_arrivals.push_back({Arrival::Reply, method, reply, {}});
        result = reply;
        done = true;
    });
    pumpUntil([&] { return done; });
    return result;
}

bool PluginHarness::pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Drained without holding m_mutex, because the wake callback locks it and would deadlock
        // if draining woke the hub.
        m_hub.drain();
        if (done())
            return true;
        std::unique_lock lock(m_mutex);
        // The flag keeps a wake that came between the drain and this wait. After the deadline,
        // work still pending gets another drain before the loop gives up.
        if (!m_cv.wait_until(lock, deadline, [&] { return m_woken; }) && !m_hub.hasPending())
            return done();
        m_woken = false;
    }
}

void PluginHarness::settle(std::chrono::milliseconds period) {
    pumpUntil([] { return false; }, period);
}

std::vector<PluginHarness::Arrival> PluginHarness::events(const std::string &name) const {
    std::vector<Arrival> out;
    for (const auto &a : m_arrivals) {
        if (a.kind == Arrival::Event && (name.empty() || a.method == name))
            out.push_back(a);
    }
    return out;
}

bool PluginHarness::waitForEvents(const std::string &name, size_t count) {
    return pumpUntil([&] { return events(name).size() >= count; });
}

bool PluginHarness::waitForFinished(const std::string &name) {
    return pumpUntil([&] {
        for (const auto &e : events(name)) {
            if (flag(e.argument, "finished"))
                return true;
        }
        return false;
    });
}

const EncodableValue *entry(const EncodableValue &map, const char *key) {
    const auto *m = map.as<EncodableMap>();
    return m ? m->find(std::string(key)) : nullptr;
}

std::string text(const EncodableValue &map, const char *key) {
    const auto *v = entry(map, key);
    const auto *s = v ? v->as<std::string>() : nullptr;
    // The marker makes a missing or mistyped entry differ from an empty string.
    return s ? *s : std::string("<not a string>");
}

bool flag(const EncodableValue &map, const char *key) {
    const auto *v = entry(map, key);
    const auto *b = v ? v->as<bool>() : nullptr;
    // A missing or non-bool entry reads as false, so waitForFinished passes over such events.
    return b && *b;
}

} // namespace termbridgetest
