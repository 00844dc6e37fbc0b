#include "FuzzCheck.h"
#include "FuzzQt.h"

#include "models/Order.h"
#include "service/socket/SocketFrameCodec.h"
#include "service/socket/SocketOrderNormalizer.h"
#include "utils/json/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

const QJsonObject kRequest{{QStringLiteral("orderUuid"), QStringLiteral("req-uuid")},
                           {QStringLiteral("storeTableId"), QStringLiteral("req-table-id")},
                           {QStringLiteral("tableCode"), QStringLiteral("T9")}};

// A station reply as the link reads it: the line, the order found in it, and the order model.
void readMessage(const QJsonObject &message) {
    for (auto it = message.begin(); it != message.end(); ++it)
        (void)SocketOrderNormalizer::toInt(it.value(), -1);
    const auto order = SocketOrderNormalizer::orderFromReply(message, kRequest, QStringLiteral("42"));
    if (!order)
        return;
    try {
        const Order read = Order::fromApiJson(JsonReader(*order));
        (void)read.toJson().toJson();
    } catch (const JsonReadError &) {
        // Refused with a reason: what a malformed order must do.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

// The first byte picks the read size; a small line cap reaches the overflow path too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype step = qsizetype(data[0] % 32) + 1;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    SocketFrameCodec codec(4096);
    qsizetype lines = 0;
    for (qsizetype pos = 0; pos < input.size(); pos += step) {
        const SocketDecodeResult result =
            codec.appendAndDecode(input.sliced(pos, std::min(step, input.size() - pos)));
        FUZZ_CHECK(codec.bufferedBytes() <= 4096 + step);
        lines += result.messages.size() + result.errors.size();
        for (const QJsonObject &message : result.messages) {
            // A message sent back out frames as exactly one line.
            const QByteArray line =
                SocketFrameCodec::encode(QJsonDocument(message).toJson(QJsonDocument::Compact));
            FUZZ_CHECK(line.count('\n') == 1 && line.endsWith('\n'));
            readMessage(message);
        }
    }
    FUZZ_CHECK(lines <= input.count('\n'));
    return 0;
}
