/*
 * Turns raw channel messages into decoded method calls and sends the answers back encoded, or
 * empty for a method that is not implemented. An incoming call gets a MethodResult around its
 * responder; outgoing calls go through the messenger, with the reply decoded for the caller.
 */
#include "wrapper/MethodChannel.h"

namespace embedder {

void MethodResult::success(const EncodableValue &result) {
    if (m_answered)
        return;
    m_answered = true;
    m_responder.respond(MethodCodec::encodeSuccess(result));
}

void MethodResult::error(const std::string &code, const std::string &message, const EncodableValue &details) {
    if (m_answered)
        return;
    m_answered = true;
    m_responder.respond(MethodCodec::encodeError(code, message, details));
}

// The empty reply is also what a dropped responder sends, so the caller sees both cases alike.
void MethodResult::notImplemented() {
    if (m_answered)
        return;
    m_answered = true;
    m_responder.respond({});
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, std::string name)
    : m_messenger(messenger)
    , m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
    // Only a channel that listens removes the handler, or it would remove one set under the same
    // name by another channel.
    if (m_listening)
        m_messenger->setMessageHandler(m_name, {});
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        m_listening = false;
        return;
    }
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler)](const uint8_t *data, size_t size,
                                                                          BinaryMessenger::Responder r) {
        // Made before decoding, so the message is answered even if decoding throws.
        auto result = std::make_unique<MethodResult>(std::move(r));
        auto call = MethodCodec::decodeCall(data, size);
        if (!call) {
            result->error("malformed-call", "The message is not a method call.");
            return;
        }
        handler(MethodCall(std::move(call->method), std::move(call->arguments)), std::move(result));
    });
    m_listening = true;
}

bool MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 ReplyHandler onReply) {
    // Left empty without a handler; the messenger then ignores the reply bytes.
    BinaryMessenger::Reply reply;
    if (onReply) {
        reply = [onReply = std::move(onReply)](const uint8_t *data, size_t size) {
            onReply(MethodCodec::decodeReply(data, size));
        };
    }
    return m_messenger->send(m_name, MethodCodec::encodeCall(method, arguments), std::move(reply));
}

} // namespace embedder
