#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;

// Linkly Cloud as the ordering flow sees it: pairing, the purchase session and the purchase
// start. Tokens, notifications and recovery live with the payment providers.
class LinklyCloudState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
public:
    explicit LinklyCloudState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static LinklyCloudState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const QString &status() const { return m_status; }
    [[nodiscard]] const QString &sessionId() const { return m_sessionId; }
    [[nodiscard]] const QString &txnRef() const { return m_txnRef; }
    [[nodiscard]] const QString &transactionId() const { return m_transactionId; }
    [[nodiscard]] bool initialised() const { return m_initialised; }
    [[nodiscard]] virtual bool isPaired() const { return false; }

    [[nodiscard]] UiServices *element() const { return m_element; }
    void setElement(UiServices *element) { m_element = element; }

    // Runs once per run; later calls return at once.
    virtual QCoro::Task<> initializeAsync();
    // Opens a new purchase: a new session id, transaction reference and type "P".
    virtual QCoro::Task<> preparePurchaseTxn();
    // Keeps each given value; notifies.
    virtual void setLinklyCloudMeta(std::optional<QString> sessionId, std::optional<QString> transactionId,
                                    std::optional<QString> txnRef, std::optional<QString> txnType);
    // Sends the purchase of `amount` cents in the current session.
    virtual QCoro::Task<> purchase(qint64 amount, UiServices *ui);

signals:
    void changed();

protected:
    void setStatus(QString status);

private:
    QString m_status = QStringLiteral("IDLE");
    QString m_sessionId;
    QString m_txnRef;
    QString m_txnType;
    QString m_transactionId;
    bool m_initialised = false;
    UiServices *m_element = nullptr;
};
