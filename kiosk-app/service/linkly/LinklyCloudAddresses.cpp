/*
 * Chooses the service addresses by environment: "dev" takes the sandbox pair, other environments
 * the live pair, and the vendor id is common to both.
 */
#include "LinklyCloudAddresses.h"

#include "utils/Constants.h"

LinklyCloudAddresses LinklyCloudAddresses::fromConstants() {
    if (!Constants::isSet())
        return {};
    const bool sandbox = Constants::whereAmI() == QLatin1String("dev");
    const auto value = [](const QString &key) {
        return Constants::value(key).value_or(QString());
    };
    // The order must match the struct's fields: authBase, restBase, posVendorId.
    return {value(sandbox ? kAuthSandboxKey : kAuthKey), value(sandbox ? kRestSandboxKey : kRestKey),
            value(kPosVendorIdKey)};
}
