#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace payspi {

// A terminal message; the app reads only its data map.
struct SpiMessage {
    std::optional<QString> id;
    std::optional<QString> event;
    std::optional<QVariantMap> data;

    static SpiMessage fromMap(const QVariantMap &map);
    // A text out of `data`, absent when missing, null or not a text.
    [[nodiscard]] std::optional<QString> dataText(const QString &key) const;
    [[nodiscard]] std::optional<QString> customerReceipt() const {
        return dataText(QStringLiteral("customer_receipt"));
    }
    [[nodiscard]] std::optional<QString> merchantReceipt() const {
        return dataText(QStringLiteral("merchant_receipt"));
    }
    [[nodiscard]] std::optional<QString> hostResponseText() const {
        return dataText(QStringLiteral("host_response_text"));
    }
    [[nodiscard]] std::optional<QString> hostResponseCode() const {
        return dataText(QStringLiteral("host_response_code"));
    }
    [[nodiscard]] std::optional<QString> errorDetail() const {
        return dataText(QStringLiteral("error_detail"));
    }
};

} // namespace payspi
