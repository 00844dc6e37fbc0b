/*
 * Reads the wallet credentials and checks that they are complete and that the site id can be used.
 */
#include "models/PyngStoreConfig.h"

#include "models/JsonForms.h"

PyngStoreConfig PyngStoreConfig::fromJson(const JsonReader &r) {
    using jsonforms::optTextForm;
    // The initialisers are positional and all four members share one type, so their order must
    // follow the declaration; a swap would still compile.
    return PyngStoreConfig{optTextForm(r, QStringLiteral("username")),
                           optTextForm(r, QStringLiteral("password")),
                           optTextForm(r, QStringLiteral("siteId")), optTextForm(r, QStringLiteral("scope"))};
}

bool PyngStoreConfig::isValid() const {
    const auto set = [](const std::optional<QString> &s) {
        return s && !s->isEmpty();
    };
    if (!set(username) || !set(password) || !set(siteId))
        return false;
    for (const QChar c : *siteId) {
        if (c.isSpace() || c == u':' || c == u'/' || c == u'\\')
            return false;
    }
    return true;
}
