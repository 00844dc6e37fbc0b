#pragma once

#include "codec/MethodCodec.h"
#include "hub/MessengerHub.h"
#include "wrapper/MethodChannel.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace termbridgetest {

// The app's end of the "payspi" channel over a real MessengerHub, with the test thread as the main
// thread. Replies and events are logged in the order they arrive.
class PluginHarness {
public:
    struct Arrival {
        enum Kind { Reply, Event } kind;
        std::string method; // the call replied to, or the event's name
        embedder::MethodReply reply;
        embedder::EncodableValue argument;
    };
    using Register = void (*)(VxRegistrar *);

    explicit PluginHarness(Register registerPlugin);
    ~PluginHarness();

    embedder::MethodReply call(const std::string &method, const embedder::EncodableValue &args = {});
    bool pumpUntil(const std::function<bool()> &done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Lets queued work run for a short while (to show that nothing more arrives).
    void settle(std::chrono::milliseconds period = std::chrono::milliseconds(100));

    [[nodiscard]] std::vector<Arrival> events(const std::string &name = {}) const;
    bool waitForEvents(const std::string &name, size_t count);
    // Waits for a finished txFlowStateChanged or pairingFlowStateChanged.
    bool waitForFinished(const std::string &name);
    [[nodiscard]] const std::vector<Arrival> &arrivals() const { return m_arrivals; }
    void clear() { m_arrivals.clear(); }
    void shutdown() { m_hub.shutdown(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
    embedder::MessengerHub m_hub;
    embedder::BinaryMessenger m_app;
    embedder::MethodChannel m_channel;
    std::vector<Arrival> m_arrivals;
};

// Reads a string, bool or int32 out of an event map.
std::string text(const embedder::EncodableValue &map, const char *key);
bool flag(const embedder::EncodableValue &map, const char *key);
const embedder::EncodableValue *entry(const embedder::EncodableValue &map, const char *key);

} // namespace termbridgetest
