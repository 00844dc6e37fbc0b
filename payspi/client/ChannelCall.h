#pragma once

#include "codec/EncodableValue.h"
#include "wrapper/MethodChannel.h"

#include <QCoroTask>
#include <QString>

#include <string>

namespace payspi {

// One call on a method channel with its reply's value. Throws PayspiCallError when the channel
// cannot send or the native side answers with an error, PayspiNotImplemented when nobody
// implements the method (no plugin registered included).
QCoro::Task<embedder::EncodableValue> invokeChannel(embedder::MethodChannel &channel, std::string method,
                                                    embedder::EncodableValue arguments = {});

} // namespace payspi
