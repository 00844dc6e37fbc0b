#pragma once

#include "capi/EmbedderApi.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace embedder {

// The host's side of the C interface, without any event loop of its own. Two endpoints face each
// other: the app side and the native side (every plugin registrar shares the native messenger).
// A message sent from one endpoint reaches the other endpoint's handler for that channel. Messages,
// replies and posted tasks go into one queue, in the order they were produced, and `drain` delivers
// them on the thread that owns the hub. `wake` is called (from any thread) whenever work is queued.
class MessengerHub {
public:
    explicit MessengerHub(std::function<void()> wake);
    ~MessengerHub();
    MessengerHub(const MessengerHub &) = delete;
    MessengerHub &operator=(const MessengerHub &) = delete;

    VxMessenger *appMessenger();
    VxMessenger *nativeMessenger();
    // One registrar per plugin name; the hub owns it until `shutdown`.
    VxRegistrar *registrar(const std::string &pluginName);

    // Runs the items queued when it starts; items queued meanwhile wait for the next call.
    // Returns how many ran.
    size_t drain();
    [[nodiscard]] bool hasPending() const;

    // Destroys the registrars (and with them the plugins), then cancels what is still queued.
    // Later sends and posts are refused.
    void shutdown();

private:
    struct Endpoint;
    struct Registrar;
    struct Handler {
        VxMessageHandler fn = nullptr;
        void *userData = nullptr;
    };

    static MessengerHub *hubOf(VxMessenger *m);
    static Endpoint *endpointOf(VxMessenger *m);
    static VxMessenger *apiRegistrarMessenger(VxRegistrar *r);
    static void apiRegistrarOnDestroyed(VxRegistrar *r, VxRegistrarDestroyed cb, void *userData);
    static void apiSetHandler(VxMessenger *m, const char *channel, VxMessageHandler fn, void *userData);
    static bool apiSend(VxMessenger *m, const char *channel, const uint8_t *msg, size_t size,
                        VxReplyHandler reply, void *userData);
    static bool apiRespond(VxMessenger *m, VxResponseHandle *handle, const uint8_t *reply, size_t size);
    static bool apiPostTask(VxMessenger *m, VxTaskCallback task, void *userData);

    struct Item {
        std::function<void()> run;
        std::function<void()> cancel;
    };
    bool enqueue(Item item);
    void deliver(Endpoint *to, const std::string &channel, std::vector<uint8_t> message, VxReplyHandler reply,
                 void *replyData);

    static const VxEmbedderApi s_api;
    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::deque<Item> m_queue;
    bool m_shutDown = false;
    std::unique_ptr<Endpoint> m_app;
    std::unique_ptr<Endpoint> m_native;
    std::vector<std::unique_ptr<Registrar>> m_registrars;
    std::unordered_set<VxResponseHandle *> m_openHandles;
};

} // namespace embedder
