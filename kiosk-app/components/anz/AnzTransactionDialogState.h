#pragma once

#include "states/AnzState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CartState;

// The ANZ charge dialog's rules: the view of the purchase status, the unavailable-terminal
// replacement, and the completion (terminal receipt, then the cart) that runs exactly once,
// whichever of the first frame, the countdown or "OK" starts it. Once the purchase has shown as
// completed it stays so, with its result, whatever the terminal reports afterwards.
class AnzTransactionDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int amount READ amount WRITE setAmount NOTIFY changed)
    Q_PROPERTY(QString transactionId READ transactionId WRITE setTransactionId NOTIFY changed)
    Q_PROPERTY(int surcharge READ surcharge WRITE setSurcharge NOTIFY changed)
    /// "idle", "processing", "completed" or "failed".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    /// "$12.50".
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QString surchargeText READ surchargeText NOTIFY changed)
    /// "$1.50", or "" when the terminal added none.
    Q_PROPERTY(QString terminalSurchargeText READ terminalSurchargeText NOTIFY changed)
    /// The purchase's error text, "" when none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed)
public:
    static inline const QString kUnavailableMessage =
        QStringLiteral("Payment terminal is not available. Please contact the counter for assistance");

    explicit AnzTransactionDialogState(QObject *parent = nullptr);
    AnzTransactionDialogState(AnzState *anz, CartState *cart, QObject *parent = nullptr);
    ~AnzTransactionDialogState() override;
    // The countdown's tick; tests shorten it.
    static void setTickMsForTesting(int ms);

    [[nodiscard]] int amount() const { return m_amount; }
    void setAmount(int amount);
    [[nodiscard]] QString transactionId() const { return m_transactionId; }
    void setTransactionId(const QString &id);
    [[nodiscard]] int surcharge() const { return m_surcharge; }
    void setSurcharge(int surcharge);
    [[nodiscard]] QString view() const { return m_view; }
    [[nodiscard]] QString amountText() const { return dollars(m_amount); }
    [[nodiscard]] QString surchargeText() const { return dollars(m_surcharge); }
    [[nodiscard]] QString terminalSurchargeText() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] int countdown() const { return m_countdown; }

    // After the dialog's first frame.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void ok();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void retry();

    // The cardholder's receipt text of a result, else the first receipt's, else none.
    [[nodiscard]] static std::optional<QString> receiptText(const std::optional<ANZTransactionData> &data);
    [[nodiscard]] static QString dollars(qint64 cents);

signals:
    void changed();
    // The dialog should close now (a hand-over to the cart may still run).
    void closeRequested();

private:
    void follow();
    void startCountdown();
    void tick();
    QCoro::Task<> completePayment(const char *trigger);

    QPointer<AnzState> m_anz;
    QPointer<CartState> m_cart;
    int m_amount = 0;
    QString m_transactionId;
    int m_surcharge = 0;
    QString m_view = QStringLiteral("idle");
    // The approved result, kept from the moment it first showed.
    std::optional<ANZTransactionData> m_completed;
    bool m_opened = false;
    bool m_completing = false;
    bool m_timerStarted = false;
    bool m_replaced = false;
    int m_countdown = 3;
    QTimer m_timer;
};
