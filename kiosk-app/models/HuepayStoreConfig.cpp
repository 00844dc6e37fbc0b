/*
 * Reads the three wallet credentials and tells whether all of them are filled in.
 */
#include "models/HuepayStoreConfig.h"

#include "models/JsonForms.h"

HuepayStoreConfig HuepayStoreConfig::fromJson(const JsonReader &r) {
    using jsonforms::optTextForm;
    // The initialisers go by position and share one type, so they must keep the order in which the
    // members are declared; a swap would still compile.
    return HuepayStoreConfig{optTextForm(r, QStringLiteral("merchantId")),
                             optTextForm(r, QStringLiteral("accessCode")),
                             optTextForm(r, QStringLiteral("secretKey"))};
}

bool HuepayStoreConfig::isValid() const {
    const auto set = [](const std::optional<QString> &s) {
        return s && !s->isEmpty();
    };
    return set(merchantId) && set(accessCode) && set(secretKey);
}
