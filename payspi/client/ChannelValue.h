#pragma once

#include "codec/EncodableValue.h"

#include <QVariant>

namespace payspi {

// Conversions between channel values and QVariant. Null is an invalid QVariant; an integer goes
// as 32 bits when it fits, else 64; map keys are read as texts.
QVariant toVariant(const embedder::EncodableValue &value);
embedder::EncodableValue toEncodable(const QVariant &value);

} // namespace payspi
