#pragma once

#include "FakeWalletPeer.h"

// The HuePay gateway: authorisation by access code and secret key, payments signed with MD5 over
// the body text and the secret key, status answers by the scripted outcome.
class FakeHuepayGateway : public FakeWalletPeer {
    Q_OBJECT
public:
    using FakeWalletPeer::FakeWalletPeer;

    QString accessCode = QStringLiteral("hp-access");
    QString merchantId = QStringLiteral("hp-merchant");
    QString secretKey = QStringLiteral("hp-secret");
    QString token = QStringLiteral("hp-token-1");
    // Ids given to payments, in order.
    [[nodiscard]] const QStringList &payments() const { return m_payments; }
    [[nodiscard]] QString payUrlOf(const QString &id) const {
        return baseUrl() + QStringLiteral("/pay/") + id;
    }

protected:
    FakeReply route(const RecordedRequest &request) override;

private:
    static FakeReply answer(const QString &code, const QString &msg, const QJsonObject &data = {});
    QStringList m_payments;
};
