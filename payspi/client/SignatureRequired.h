#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace payspi {

// The terminal asks the POS to check the customer's signature.
struct SignatureRequired {
    std::optional<QString> requestId;
    std::optional<QString> posRefId;
    std::optional<QString> receiptToSign;

    static SignatureRequired fromMap(const QVariantMap &map);
};

// The terminal asks for a phone authorisation.
struct PhoneForAuthRequired {
    std::optional<QString> requestId;
    std::optional<QString> posRefId;
    std::optional<QString> phoneNumber;
    std::optional<QString> merchantId;

    static PhoneForAuthRequired fromMap(const QVariantMap &map);
};

} // namespace payspi
