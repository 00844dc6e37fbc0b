/*
 * Carries messages, replies and tasks between two endpoints that are each other's peer, using one
 * queue and one mutex. Sending only queues; drain later looks up the receiver's handler and calls
 * it with a handle, and responding trades that handle for a queued reply. A queued item has two
 * actions: drain calls run, shutdown calls cancel. Handlers, replies, tasks and the wake callback
 * are called with the mutex released, because they may call back into the hub.
 */
#include "hub/MessengerHub.h"

#include <algorithm>

// Remembers whom to answer. It is created in deliver, and while it sits in m_openHandles it is
// unanswered and still valid.
struct VxResponseHandle {
    VxReplyHandler reply = nullptr;
    void *userData = nullptr;
};

namespace embedder {

// One side of the pair. Its handlers receive what the peer sends, not what is sent through its own
// messenger.
struct MessengerHub::Endpoint {
    VxMessenger messenger; // first member: a VxMessenger* is an Endpoint*
    MessengerHub *hub = nullptr;
    Endpoint *peer = nullptr;
    std::map<std::string, Handler> handlers; // guarded by the hub's mutex
};

struct MessengerHub::Registrar {
    VxRegistrar registrar; // first member: a VxRegistrar* is a Registrar*
    MessengerHub *hub = nullptr;
    std::string name;
    std::vector<std::pair<VxRegistrarDestroyed, void *>> onDestroyed;
};

// Filled by position, so the order must match the fields of VxEmbedderApi.
const VxEmbedderApi MessengerHub::s_api = {
    sizeof(VxEmbedderApi),
    &MessengerHub::apiRegistrarMessenger,
    &MessengerHub::apiRegistrarOnDestroyed,
    &MessengerHub::apiSetHandler,
    &MessengerHub::apiSend,
    &MessengerHub::apiRespond,
    &MessengerHub::apiPostTask,
};

MessengerHub::MessengerHub(std::function<void()> wake)
    : m_wake(std::move(wake))
    , m_app(std::make_unique<Endpoint>())
    , m_native(std::make_unique<Endpoint>()) {
    for (Endpoint *e : {m_app.get(), m_native.get()}) {
        e->messenger.api = &s_api;
        e->hub = this;
    }
    m_app->peer = m_native.get();
    m_native->peer = m_app.get();
}

MessengerHub::~MessengerHub() {
    shutdown();
}

VxMessenger *MessengerHub::appMessenger() {
    return &m_app->messenger;
}

VxMessenger *MessengerHub::nativeMessenger() {
    return &m_native->messenger;
}

// Asking again for a name returns the same registrar. The vector stores owning pointers, so the
// returned address stays valid while the vector grows, until shutdown destroys the registrar.
VxRegistrar *MessengerHub::registrar(const std::string &pluginName) {
    std::lock_guard lock(m_mutex);
    for (auto &r : m_registrars) {
        if (r->name == pluginName)
            return &r->registrar;
    }
    auto r = std::make_unique<Registrar>();
    r->registrar.api = &s_api;
    r->hub = this;
    r->name = pluginName;
    m_registrars.push_back(std::move(r));
    return &m_registrars.back()->registrar;
}

size_t MessengerHub::drain() {
    std::deque<Item> batch;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue at once means that work queued by these items waits for the next
        // drain. If one of three items sends a message, this call still returns 3.
        batch.swap(m_queue);
    }
    const size_t n = batch.size();
    while (!batch.empty()) {
        Item item = std::move(batch.front());
        batch.pop_front();
        item.run();
    }
    return n;
}

bool MessengerHub::hasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

// Works in two phases: the destroyed callbacks run while the hub still accepts work, then the hub
// closes and everything left over is cancelled. A call after that returns at once.
void MessengerHub::shutdown() {
    std::vector<std::unique_ptr<Registrar>> registrars;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            return;
        registrars.swap(m_registrars);
    }
    // Plugins go first: their workers may still post while they are being joined.
    for (auto &r : registrars) {
        for (auto &[cb, data] : r->onDestroyed)
            cb(&r->registrar, data);
    }
    std::deque<Item> rest;
    std::unordered_set<VxResponseHandle *> handles;
    {
        std::lock_guard lock(m_mutex);
        // Setting the flag and taking the queue under one lock leaves no gap, since enqueue tests
        // the flag under the same mutex.
        m_shutDown = true;
        rest.swap(m_queue);
        handles.swap(m_openHandles);
        m_app->handlers.clear();
        m_native->handlers.clear();
    }
    for (auto &item : rest) {
        if (item.cancel)
            item.cancel();
    }
    // These messages reached a handler but were never answered, so their senders get the empty
    // reply now.
    for (VxResponseHandle *h : handles) {
        if (h->reply)
            h->reply(nullptr, 0, h->userData);
        delete h;
    }
}

MessengerHub *MessengerHub::hubOf(VxMessenger *m) {
    return reinterpret_cast<Endpoint *>(m)->hub;
}

MessengerHub::Endpoint *MessengerHub::endpointOf(VxMessenger *m) {
    return reinterpret_cast<Endpoint *>(m);
}

// Plugins get the native endpoint, so their messages go to handlers set on the app messenger.
VxMessenger *MessengerHub::apiRegistrarMessenger(VxRegistrar *r) {
    return reinterpret_cast<Registrar *>(r)->hub->nativeMessenger();
}

void MessengerHub::apiRegistrarOnDestroyed(VxRegistrar *r, VxRegistrarDestroyed cb, void *userData) {
    auto *reg = reinterpret_cast<Registrar *>(r);
    std::lock_guard lock(reg->hub->m_mutex);
    reg->onDestroyed.emplace_back(cb, userData);
}

// A channel has one handler per endpoint, and a new one replaces the old. The lookup happens at
// delivery, so a change also affects messages already queued.
void MessengerHub::apiSetHandler(VxMessenger *m, const char *channel, VxMessageHandler fn, void *userData) {
    if (!m || !channel)
        return;
    Endpoint *e = endpointOf(m);
    std::lock_guard lock(e->hub->m_mutex);
    if (fn)
        e->handlers[channel] = Handler{fn, userData};
    else
        e->handlers.erase(channel);
}

bool MessengerHub::apiSend(VxMessenger *m, const char *channel, const uint8_t *msg, size_t size,
                           VxReplyHandler reply, void *userData) {
    if (!m || !channel || (size && !msg))
        return false;
    Endpoint *from = endpointOf(m);
    MessengerHub *hub = from->hub;
    // Name and bytes are copied before returning, so the caller may free its buffers right away. A
    // null message of size 0 gives an empty vector.
    std::string name(channel);
    std::vector<uint8_t> bytes(msg, msg + size);
    Endpoint *to = from->peer;
    // If the hub is shut down this returns false and neither action runs, so the reply handler is
    // not called.
    return hub->enqueue(Item{[hub, to, name, bytes = std::move(bytes), reply, userData]() mutable {
                                 hub->deliver(to, name, std::move(bytes), reply, userData);
                             },
                             [reply, userData] {
                                 if (reply)
                                     reply(nullptr, 0, userData);
                             }});
}

void MessengerHub::deliver(Endpoint *to, const std::string &channel, std::vector<uint8_t> message,
                           VxReplyHandler reply, void *replyData) {
    Handler handler;
    auto *handle = new VxResponseHandle{reply, replyData};
    {
        std::lock_guard lock(m_mutex);
        if (auto it = to->handlers.find(channel); it != to->handlers.end())
            handler = it->second;
        // The handle must be registered before the call below, because the handler may respond
        // from inside it or from another thread.
        if (handler.fn)
            m_openHandles.insert(handle);
    }
    if (!handler.fn) {
        // Nobody listens: the sender gets the empty reply, queued like any other.
        delete handle;
        enqueue(Item{[reply, replyData] {
                         if (reply)
                             reply(nullptr, 0, replyData);
                     },
                     [reply, replyData] {
                         if (reply)
                             reply(nullptr, 0, replyData);
                     }});
        return;
    }
    // The message lives only for the duration of this call. The handler may already have answered
    // and so freed the handle, which must not be touched afterwards.
    handler.fn(&to->messenger, channel.c_str(), message.data(), message.size(), handle, handler.userData);
}

bool MessengerHub::apiRespond(VxMessenger *m, VxResponseHandle *handle, const uint8_t *reply, size_t size) {
    if (!m || !handle || (size && !reply))
        return false;
    MessengerHub *hub = hubOf(m);
    {
        std::lock_guard lock(hub->m_mutex);
        // A handle answers once; a second answer or a stranger's handle is refused.
        if (!hub->m_openHandles.erase(handle))
            return false;
    }
    // Erasing the handle made this call its only owner, so it can be read and deleted without the
    // lock.
    const VxReplyHandler fn = handle->reply;
    void *data = handle->userData;
    delete handle;
    std::vector<uint8_t> bytes(reply, reply + size);
    const bool queued = hub->enqueue(Item{[fn, data, bytes = std::move(bytes)] {
                                              if (fn)
                                                  fn(bytes.data(), bytes.size(), data);
                                          },
                                          [fn, data] {
                                              if (fn)
                                                  fn(nullptr, 0, data);
                                          }});
    // The hub closed after the handle was taken out, so shutdown no longer knows of it. The sender
    // gets its empty reply here, on the responding thread, and the handle is spent although the
    // result is false.
    if (!queued && fn)
        fn(nullptr, 0, data);
    return queued;
}

bool MessengerHub::apiPostTask(VxMessenger *m, VxTaskCallback task, void *userData) {
    if (!m || !task)
        return false;
    return hubOf(m)->enqueue(Item{[task, userData] { task(userData, false); },
                                  [task, userData] {
                                      task(userData, true);
                                  }});
}

bool MessengerHub::enqueue(Item item) {
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            return false;
        m_queue.push_back(std::move(item));
    }
    // Waking after the lock is released lets the callback use the hub. Without a callback, the
    // owner has to call drain by itself.
    if (m_wake)
        m_wake();
    return true;
}

} // namespace embedder
