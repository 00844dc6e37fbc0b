/*
 * Carries closures across a C callback interface that passes only function pointers and a void
 * pointer. Each callback casts userData back to its closure and stops exceptions before they reach
 * the host. Message handlers stay owned by the messenger object, while reply and task closures are
 * handed to the host on success and freed by the one callback that follows.
 */
#include "wrapper/BinaryMessenger.h"

namespace embedder {
namespace {

void onMessage(VxMessenger *messenger, const char *, const uint8_t *data, size_t size,
               VxResponseHandle *handle, void *userData) {
    auto *handler = static_cast<BinaryMessenger::Handler *>(userData);
    // Wrapped before the handler runs, so a throw destroys the moved responder and its destructor
    // answers.
    BinaryMessenger::Responder responder(messenger, handle);
    try {
        (*handler)(data, size, std::move(responder));
    } catch (...) {
        // A throwing handler must not unwind into the host; its responder has answered empty.
    }
}

void onReply(const uint8_t *data, size_t size, void *userData) {
    // Takes ownership back, so a second call with the same pointer would free it twice.
    std::unique_ptr<BinaryMessenger::Reply> reply(static_cast<BinaryMessenger::Reply *>(userData));
    try {
        if (*reply)
            (*reply)(data, size);
    } catch (...) {
    }
}

void onTask(void *userData, bool cancelled) {
    // Owned before the cancelled check, so a task that never runs is freed too.
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()> *>(userData));
    if (cancelled)
        return;
    try {
        (*task)();
    } catch (...) {
    }
}

} // namespace

BinaryMessenger::Responder::Responder(Responder &&other) noexcept
    : m_messenger(other.m_messenger)
    , m_handle(other.m_handle) {
    other.m_handle = nullptr;
}

BinaryMessenger::Responder::~Responder() {
    if (m_handle)
        VxMessengerRespond(m_messenger, m_handle, nullptr, 0);
}

// The first answer clears the handle, so neither a second call nor the destructor replies again.
void BinaryMessenger::Responder::respond(const std::vector<uint8_t> &reply) {
    if (!m_handle)
        return;
    VxMessengerRespond(m_messenger, m_handle, reply.data(), reply.size());
    m_handle = nullptr;
}

BinaryMessenger::BinaryMessenger(VxMessenger *messenger)
    : m_messenger(messenger) {}

BinaryMessenger::~BinaryMessenger() {
    for (const auto &[name, handler] : m_handlers)
        VxMessengerSetHandler(m_messenger, name.c_str(), nullptr, nullptr);
}

void BinaryMessenger::setMessageHandler(const std::string &channel, Handler handler) {
    // Keeps the replaced closure alive until the host holds the new pointer or none.
    std::unique_ptr<Handler> old;
    if (auto it = m_handlers.find(channel); it != m_handlers.end()) {
        old = std::move(it->second);
        m_handlers.erase(it);
    }
    if (handler) {
        auto owned = std::make_unique<Handler>(std::move(handler));
        VxMessengerSetHandler(m_messenger, channel.c_str(), &onMessage, owned.get());
        m_handlers.emplace(channel, std::move(owned));
    } else {
        VxMessengerSetHandler(m_messenger, channel.c_str(), nullptr, nullptr);
    }
}

bool BinaryMessenger::send(const std::string &channel, const std::vector<uint8_t> &message, Reply reply) {
    auto owned = std::make_unique<Reply>(std::move(reply));
    // On refusal the closure is freed here, so the host must not call onReply after returning
    // false.
    if (!VxMessengerSend(m_messenger, channel.c_str(), message.data(), message.size(), &onReply, owned.get()))
        return false;
    owned.release(); // freed by onReply
    return true;
}

bool BinaryMessenger::postTask(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    if (!VxMessengerPostTask(m_messenger, &onTask, owned.get()))
        return false;
    owned.release(); // freed by onTask
    return true;
}

} // namespace embedder
