#pragma once

#include <QString>

// Where the Linkly Cloud authentication and transaction services are, and the vendor id this
// product was given; installation settings, the sandbox pair in the "dev" environment.
struct LinklyCloudAddresses {
    QString authBase;
    QString restBase;
    QString posVendorId;

    static inline const QString kAuthKey = QStringLiteral("LINKLYCLOUD_AUTH_URL");
    static inline const QString kRestKey = QStringLiteral("LINKLYCLOUD_REST_URL");
    static inline const QString kAuthSandboxKey = QStringLiteral("LINKLYCLOUD_AUTH_SANDBOX_URL");
    static inline const QString kRestSandboxKey = QStringLiteral("LINKLYCLOUD_REST_SANDBOX_URL");
    static inline const QString kPosVendorIdKey = QStringLiteral("LINKLYCLOUD_POS_VENDOR_ID");

    // Empty members when the installation config has none (or is not loaded).
    static LinklyCloudAddresses fromConstants();
};
