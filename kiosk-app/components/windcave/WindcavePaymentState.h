#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class WindcaveState;
class CartState;
class AppDatabase;
class UiServices;

// The Windcave payment dialog's rules: which view shows ("progress" until the station reports,
// then "running", "succeeded" or "failed") and the step that ends each. The success hand-over
// runs at most once per dialog, whether the view or a tap starts it.
class WindcavePaymentState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// Cents charged (cart total plus the trade fee).
    Q_PROPERTY(int amount READ amountInt WRITE setAmountInt NOTIFY changed)
    Q_PROPERTY(QString transactionId READ transactionId WRITE setTransactionId NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    /// "$12.50".
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    /// The ending step runs.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit WindcavePaymentState(QObject *parent = nullptr);
    WindcavePaymentState(WindcaveState *windcave, CartState *cart, AppDatabase *database, UiServices *ui,
                         QObject *parent = nullptr);

    [[nodiscard]] int amountInt() const { return int(m_amount); }
    void setAmountInt(int amount);
    [[nodiscard]] QString transactionId() const { return m_transactionId; }
    void setTransactionId(const QString &id);
    [[nodiscard]] QString view() const { return m_view; }
    [[nodiscard]] QString amountText() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    // Succeeded: prints the receipt (unless printed already) and hands the order to the cart.
    Q_INVOKABLE void finalizeTransaction();
    // Failed: stores the station's receipt on the transaction and closes.
    Q_INVOKABLE void cancel();
    // After the staff exit time, staff end the wait: the order and cart stay, nothing is paid.
    Q_INVOKABLE void endWaitByStaff();

signals:
    void changed();
    void closeRequested();

private:
    void chooseView();
    QCoro::Task<> finalize();

    QPointer<WindcaveState> m_windcave;
    QPointer<CartState> m_cart;
    AppDatabase *m_database = nullptr;
    UiServices *m_ui = nullptr;
    qint64 m_amount = 0;
    QString m_transactionId;
    QString m_view = QStringLiteral("progress");
    bool m_busy = false;
    bool m_finalizeStarted = false;
    bool m_closed = false;
};
