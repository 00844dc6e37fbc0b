#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class LinklyCloudState;
class CartState;
class UiServices;

// The Linkly Cloud purchase dialog's rules: the status panel, which PIN-pad keys show, the
// countdown that completes an approved purchase by itself, and the actions. Completion runs once
// whatever starts it; one key is on its way at a time.
class LinklyCloudTXDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Cents charged; set once from the dialog's arguments.
    Q_PROPERTY(int amount READ amountInt WRITE setAmountInt NOTIFY changed)
    Q_PROPERTY(QString transactionId READ transactionId WRITE setTransactionId NOTIFY changed)
    /// "$12.50".
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    /// The string-table key of the status title ("" shows the status name itself).
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    /// Material icon name of the status.
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    /// "blue", "orange", "green", "red" or "grey".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    /// The PIN pad's display lines; the service's words on the outcome.
    Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
    Q_PROPERTY(QString responseText READ responseText NOTIFY changed)
    Q_PROPERTY(bool showCancelKey READ showCancelKey NOTIFY changed)
    Q_PROPERTY(bool showOkKey READ showOkKey NOTIFY changed)
    Q_PROPERTY(bool showAcceptKey READ showAcceptKey NOTIFY changed)
    Q_PROPERTY(bool showDeclineKey READ showDeclineKey NOTIFY changed)
    Q_PROPERTY(bool showAuthoriseKey READ showAuthoriseKey NOTIFY changed)
    Q_PROPERTY(bool sendingKey READ sendingKey NOTIFY changed)
    /// "retry" (Retry and Close), "complete", "leave" (the way out of a purchase that cannot go
    /// on by itself) or "".
    Q_PROPERTY(QString controls READ controls NOTIFY changed)
    Q_PROPERTY(bool countingDown READ countingDown NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    /// An action runs.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    using Printer = std::function<QCoro::Task<>(QString receipt)>;

    explicit LinklyCloudTXDialogState(QObject *parent = nullptr);
    LinklyCloudTXDialogState(LinklyCloudState *linkly, CartState *cart, UiServices *ui, Printer printer,
                             std::chrono::milliseconds tick = std::chrono::seconds(1),
                             QObject *parent = nullptr);
    ~LinklyCloudTXDialogState() override;

    [[nodiscard]] int amountInt() const { return int(m_amount); }
    void setAmountInt(int amount);
    [[nodiscard]] const QString &transactionId() const { return m_transactionId; }
    void setTransactionId(const QString &id);
    [[nodiscard]] QString amountText() const;
    [[nodiscard]] QString status() const;
    [[nodiscard]] QString titleKey() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] QString tone() const;
    [[nodiscard]] QString displayText() const;
    [[nodiscard]] QString responseText() const;
    [[nodiscard]] bool showCancelKey() const;
    [[nodiscard]] bool showOkKey() const;
    [[nodiscard]] bool showAcceptKey() const;
    [[nodiscard]] bool showDeclineKey() const;
    [[nodiscard]] bool showAuthoriseKey() const;
    [[nodiscard]] bool sendingKey() const { return m_sendingKey; }
    [[nodiscard]] QString controls() const;
    [[nodiscard]] bool countingDown() const { return m_countingDown; }
    [[nodiscard]] int secondsLeft() const { return m_secondsLeft; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool finalised() const { return m_finalised; }

    Q_INVOKABLE void sendKey(const QString &key);
    Q_INVOKABLE void finalizePurchase();
    Q_INVOKABLE void closeDialog();
    Q_INVOKABLE void retryTransaction();
    // Out of "IDLE" (nothing was sent: back to the cart) or "UNKNOWN" (the order is kept for staff
    // to settle and the failure page shows).
    Q_INVOKABLE void leave();

signals:
    void changed();
    void closeRequested();

private:
    void rebuild();
    [[nodiscard]] bool keysOpen() const;
    void tick();
    QCoro::Task<> _sendKey(QString key);
    QCoro::Task<> _closeDialog();
    QCoro::Task<> _retryTransaction();

    QPointer<LinklyCloudState> m_linkly;
    QPointer<CartState> m_cart;
    UiServices *m_ui = nullptr;
    Printer m_printer;
    qint64 m_amount = 0;
    QString m_transactionId;
    bool m_finalised = false;
    bool m_countingDown = false;
    bool m_sendingKey = false;
    bool m_busy = false;
    qint64 m_lastDisplayCounter = 0;
    int m_secondsLeft = 3;
    QTimer m_countdown;
};
