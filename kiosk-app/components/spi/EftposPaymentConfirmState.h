#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SpiState;
class CartState;

// The card transaction dialog's rules: which of its seven views shows, and the actions of each.
// It follows SpiState; a result view's action runs once, and the success hand-over to the cart
// runs at most once whatever starts it.
class EftposPaymentConfirmState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Cents charged; set once from the dialog's arguments.
    Q_PROPERTY(int amount READ amountInt WRITE setAmountInt NOTIFY changed)
    /// The id sent as posRefId first; the one handed to the cart on success.
    Q_PROPERTY(QString transactionId READ transactionId WRITE setTransactionId NOTIFY changed)
    /// "WaitingTx", "WaitingConnection", "SignatureRequire", "AttemptingCancelTransaction",
    /// "TxSuccessful", "TxFaild" or "TxUnknown".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    /// "$12.50".
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    /// The string-table key of the cart's payment method ("" without one).
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    /// The terminal's words on a failure ("" when none).
    Q_PROPERTY(QString failureDetail READ failureDetail NOTIFY changed)
    /// An action of a result view runs.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit EftposPaymentConfirmState(QObject *parent = nullptr);
    EftposPaymentConfirmState(SpiState *spi, CartState *cart, QObject *parent = nullptr);
    ~EftposPaymentConfirmState() override;

    [[nodiscard]] qint64 amount() const { return m_amount; }
    void setAmount(qint64 amount);
    [[nodiscard]] int amountInt() const { return int(m_amount); }
    void setAmountInt(int amount) { setAmount(amount); }
    [[nodiscard]] QString transactionId() const { return m_transactionId; }
    void setTransactionId(const QString &id);
    [[nodiscard]] QString view() const { return m_view; }
    [[nodiscard]] QString amountText() const;
    [[nodiscard]] QString titleKey() const;
    [[nodiscard]] QString failureDetail() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    Q_INVOKABLE void cancelTransaction();
    Q_INVOKABLE void acceptSignature(bool accepted);
    // The success view's hand-over; the dialog also starts it once the success view has been
    // drawn, so the customer need not press anything.
    Q_INVOKABLE void finalise();
    // "close" of the failed view: cancels the order and goes to "/order_failed".
    Q_INVOKABLE void closeFailed();
    // "close" of the unknown view: keeps the order and goes to "/order_failed".
    Q_INVOKABLE void closeUnknown();
    Q_INVOKABLE void retry();

    // "$0.05" for 5 cents.
    [[nodiscard]] static QString dollars(qint64 cents);

signals:
    void changed();
    // The dialog should close now (the hand-over may still run).
    void closeRequested();

private:
    void chooseView();
    [[nodiscard]] std::optional<QString> customerReceipt() const;
    QCoro::Task<> _finalise();
    QCoro::Task<> _closeFailed();
    QCoro::Task<> _retry();

    QPointer<SpiState> m_spi;
    QPointer<CartState> m_cart;
    qint64 m_amount = 0;
    QString m_transactionId;
    QString m_view = QStringLiteral("WaitingTx");
    bool m_busy = false;
    bool m_finalised = false;
};
