#pragma once

#include "PayspiPlatform.h"
#include "codec/EncodableValue.h"
#include "wrapper/MethodChannel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <string>

namespace payspi {

// One call on a method channel with its reply's value. Throws PayspiCallError when the channel
// cannot send or the native side answers with an error, PayspiNotImplemented when nobody
// implements the method (no plugin registered included).
QCoro::Task<embedder::EncodableValue> invokeChannel(embedder::MethodChannel &channel, std::string method,
                                                    embedder::EncodableValue arguments = {});

// Installs `handler` for the native side's calls on `channel` (none clears it). Each call runs on
// `context`'s thread through the event queue, so the app sees a call's reply before the events its
// flow sends after it; a handler that throws answers the call with an error.
void installCallHandler(embedder::MethodChannel &channel, QObject *context, PayspiMethodCallHandler handler);

} // namespace payspi
