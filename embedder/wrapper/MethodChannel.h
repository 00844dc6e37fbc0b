#pragma once

#include "codec/MethodCodec.h"
#include "wrapper/BinaryMessenger.h"
#include "wrapper/MethodCall.h"
#include "wrapper/MethodResult.h"

#include <functional>
#include <memory>
#include <string>

namespace embedder {

// A named channel of method calls over a messenger, with the envelopes of MethodCodec.
class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall &call, std::unique_ptr<MethodResult> result)>;
    using ReplyHandler = std::function<void(const MethodReply &reply)>;

    MethodChannel(BinaryMessenger *messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    [[nodiscard]] const std::string &name() const { return m_name; }
    [[nodiscard]] BinaryMessenger *messenger() const { return m_messenger; }
    // A null handler stops listening. A malformed incoming call is answered with an error.
    void setMethodCallHandler(CallHandler handler);
    // Without a reply handler the reply is dropped.
    bool invokeMethod(const std::string &method, const EncodableValue &arguments, ReplyHandler onReply = {});

private:
    BinaryMessenger *m_messenger;
    std::string m_name;
    bool m_listening = false;
};

} // namespace embedder
