#pragma once

#include "capi/EmbedderApi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace embedder {

// C++ face of one VxMessenger. It owns the handler closures it installs and removes them when it
// goes, so it must not outlive the host that owns the messenger.
class BinaryMessenger {
public:
    using Reply = std::function<void(const uint8_t *data, size_t size)>;
    // Answers one incoming message, exactly once.
    class Responder {
    public:
        Responder(VxMessenger *messenger, VxResponseHandle *handle)
            : m_messenger(messenger)
            , m_handle(handle) {}
        Responder(Responder &&other) noexcept;
        Responder &operator=(Responder &&) = delete;
        Responder(const Responder &) = delete;
        ~Responder(); // an unanswered message gets the empty reply
        void respond(const std::vector<uint8_t> &reply);

    private:
        VxMessenger *m_messenger;
        VxResponseHandle *m_handle;
    };
    using Handler = std::function<void(const uint8_t *data, size_t size, Responder responder)>;

    explicit BinaryMessenger(VxMessenger *messenger);
    ~BinaryMessenger();
    BinaryMessenger(const BinaryMessenger &) = delete;
    BinaryMessenger &operator=(const BinaryMessenger &) = delete;

    [[nodiscard]] VxMessenger *handle() const { return m_messenger; }
    void setMessageHandler(const std::string &channel, Handler handler);
    // `onReply` runs on the main thread, once; with no data when nobody answered.
    bool send(const std::string &channel, const std::vector<uint8_t> &message, Reply onReply = {});
    // Runs `task` on the main thread. Safe from any thread. False when the host refused it.
    bool postTask(std::function<void()> task);

private:
    VxMessenger *m_messenger;
    std::map<std::string, std::unique_ptr<Handler>> m_handlers;
};

} // namespace embedder
