#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class UiServices;

// The ANZ terminal as the ordering flow sees it: the login state and the charge start. The
// pairing chain and the terminal's events live with the payment providers.
class AnzState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ANZConnectionStatus connectionStatus READ connectionStatus NOTIFY changed)
    Q_PROPERTY(ANZTransactionStatus transactionStatus READ transactionStatus NOTIFY changed)
    Q_PROPERTY(QString transactionMessage READ transactionMessage NOTIFY changed)
public:
    enum class ANZConnectionStatus { disconnected, loggedIn, loggedOut };
    Q_ENUM(ANZConnectionStatus)
    enum class ANZTransactionStatus { idle, processing, completed, failed };
    Q_ENUM(ANZTransactionStatus)

    explicit AnzState(QObject *parent = nullptr);
    // The root's instance for QML; it stays owned by the root.
    static AnzState *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] ANZConnectionStatus connectionStatus() const { return m_connectionStatus; }
    void setConnectionStatus(ANZConnectionStatus status);
    [[nodiscard]] ANZTransactionStatus transactionStatus() const { return m_transactionStatus; }
    [[nodiscard]] const QString &transactionMessage() const { return m_transactionMessage; }

    // Selects the ANZ transport and sends its init.
    virtual QCoro::Task<> initTerminal(UiServices *ui);

    // The start-up auto-pair, at most once per run.
    virtual QCoro::Task<> checkAndAutoPairWithUI(UiServices *ui);

    // Starts a charge of `amount` cents when logged in; otherwise marks the transaction failed.
    // Never fails towards the caller.
    virtual QCoro::Task<> startTransaction(double amount);

signals:
    void changed();

protected:
    void setTransaction(ANZTransactionStatus status, QString message = {});

private:
    ANZConnectionStatus m_connectionStatus = ANZConnectionStatus::disconnected;
    ANZTransactionStatus m_transactionStatus = ANZTransactionStatus::idle;
    QString m_transactionMessage;
};
