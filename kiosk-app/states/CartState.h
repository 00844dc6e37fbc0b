#pragma once

#include "CartContext.h"
#include "CartItem.h"
#include "CartItemsModel.h"
#include "CartTransactions.h"
#include "models/Order.h"
#include "models/OrderEnums.h"
#include "models/PyngStoreConfig.h"
#include "models/TakeAwayDetail.h"
#include "utils/json/OrderedJson.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;
class CartOrderCreation;
class CartPayments;
class OrderCancellation;
class OrderCompletion;

// The customer's cart and the flow of its one order: lines and totals here, order creation, payment
// start, completion and cancellation in the helpers beside it, which work on its data. Money in
// cents.
class CartState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The amount to pay: lines, plus the default surcharge, less the default discount.
    Q_PROPERTY(qint64 cartTotal READ cartTotal NOTIFY changed)
    // The number of lines.
    Q_PROPERTY(int cartTotalQuantity READ cartTotalQuantity NOTIFY changed)
    // The lines, for list views.
    Q_PROPERTY(CartItemsModel *items READ itemsModel CONSTANT)
    // DINEIN or TAKEAWAY.
    Q_PROPERTY(OrderEnums::OrderType orderType READ orderType WRITE setOrderType NOTIFY changed)
    // The order note, empty without one.
    Q_PROPERTY(QString note READ noteText WRITE updateNote NOTIFY changed)
    // Whether a payment method was chosen.
    Q_PROPERTY(bool hasPaymentMethod READ hasPaymentMethod NOTIFY changed)
    // The chosen payment method (meaningful with hasPaymentMethod).
    Q_PROPERTY(OrderEnums::PaymentMethod paymentMethod READ paymentMethodValue WRITE updatePaymentMethod
                   NOTIFY changed)
    // The customer's names.
    Q_PROPERTY(QString firstname READ firstnameText WRITE updateFirstName NOTIFY changed)
    Q_PROPERTY(QString lastname READ lastnameText WRITE updateLastName NOTIFY changed)
public:
    static inline const QString kOrderCompleteRoute = QStringLiteral("/order_complete");
    static inline const QString kOrderClient = CartTransactions::kOrderClient;

    CartState(UiServices &ui, CartPeers peers = {}, CartTimings timings = {}, QObject *parent = nullptr);
    ~CartState() override;
    // The root's instance for QML; it stays owned by the root.
    static CartState *create(QQmlEngine *, QJSEngine *);
    // The payment dialogs the cart opens; the inactivity count holds still while one is open.
    static QSet<QString> paymentDialogs();

    void setPeers(CartPeers peers) { m_context.peers = std::move(peers); }

    [[nodiscard]] OrderType orderType() const { return m_orderType; }
    [[nodiscard]] const QList<CartItem> &items() const { return m_items; }
    [[nodiscard]] CartItemsModel *itemsModel() { return &m_model; }
    [[nodiscard]] const std::optional<QString> &note() const { return m_note; }
    [[nodiscard]] QString noteText() const { return m_note.value_or(QString()); }
    [[nodiscard]] const std::optional<PaymentMethod> &paymentMethod() const { return m_paymentMethod; }
    [[nodiscard]] bool hasPaymentMethod() const { return m_paymentMethod.has_value(); }
    [[nodiscard]] PaymentMethod paymentMethodValue() const {
        return m_paymentMethod.value_or(PaymentMethod::CASH);
    }
    [[nodiscard]] const std::optional<Order> &order() const { return m_order; }
    [[nodiscard]] const std::optional<TakeAwayDetail> &takeawayDetail() const { return m_takeawayDetail; }
    [[nodiscard]] qint64 surcharge() const { return m_surcharge; }
    [[nodiscard]] qint64 customDiscount() const { return m_customDiscount; }
    [[nodiscard]] const std::optional<QString> &firstname() const { return m_firstname; }
    [[nodiscard]] const std::optional<QString> &lastname() const { return m_lastname; }
    [[nodiscard]] QString firstnameText() const { return m_firstname.value_or(QString()); }
    [[nodiscard]] QString lastnameText() const { return m_lastname.value_or(QString()); }
    // The screen services the completion handlers use.
    [[nodiscard]] UiServices &element() const { return m_context.ui; }

    Q_INVOKABLE void setOrderType(OrderEnums::OrderType type);
    Q_INVOKABLE void updateNote(const QString &note);
    Q_INVOKABLE void updateFirstName(const QString &name);
    Q_INVOKABLE void updateLastName(const QString &name);
    Q_INVOKABLE void updatePaymentMethod(OrderEnums::PaymentMethod method);

    void addToCart(QList<OptionState> options, Product product, std::optional<QString> note = std::nullopt,
                   const std::function<void()> &cartAnimationCallback = {});
    // Replaces the line at `index`; an index outside the lines changes nothing (logged).
    void updateCartItem(int index, std::optional<QString> note, QList<OptionState> options, Product product);
    // Removes the line at `index`; the last line gone, the cart page closes itself.
    Q_INVOKABLE void removeFromCart(int index);
    // Clears lines, note, held order, payment method, surcharge and discount.
    Q_INVOKABLE void emptyCart();

    [[nodiscard]] qint64 cartTotal();
    qint64 calculateTotalAmount(qint64 sum);
    [[nodiscard]] int cartTotalQuantity() const { return int(m_items.size()); }
    // The lines in the station's form.
    [[nodiscard]] OrderedJson _buildSocketItems() const;

    // Creates the order (or adds the lines to the held one), shows the loading overlay and starts
    // the chosen method's pay handler without waiting for it. Refuses while one runs.
    QCoro::Task<> createOrder();

    // Pay handlers; each ends when its dialog closes. Failures dismiss the overlay and toast.
    QCoro::Task<> onCardPay();
    QCoro::Task<> onAnzPay();
    QCoro::Task<> onWindcavePay();
    QCoro::Task<> onLinklyCloudPay();
    QCoro::Task<> onQrCodePay();
    QCoro::Task<> onPayLater();

    // Completion handlers the provider dialogs await; failures propagate to them.
    QCoro::Task<> handleSpiOrderPay(QString transactionId, PaymentMethod method,
                                    std::optional<QString> receipt);
    QCoro::Task<> handleAnzPay(QString transactionId, std::optional<QString> receipt);
    QCoro::Task<> handleQrcodePay(QString transactionId, bool forceOverrideAsPaid = false);
    // Declines the held order (never a paid one); works on the order held at the call.
    QCoro::Task<> cancelOrder();

    // The sandbox Pyng credential from the installation config, outside production only.
    static std::optional<PyngStoreConfig> _devSandboxPyngConfig();

signals:
    void changed();
    // A pay handler started by createOrder has ended, well or not.
    void payHandlerEnded();

private:
    friend class CartOrderCreation;
    friend class CartPayments;
    friend class TerminalPayment;
    friend class QrCodePayment;
    friend class OrderCompletion;
    friend class OrderCancellation;

    [[nodiscard]] QList<CartItem> unsentLines() const;
    void markLinesSent();
    [[nodiscard]] QString heldOrderUuid() const;

    CartContext m_context;

    OrderType m_orderType = OrderType::DINEIN;
    QList<CartItem> m_items;
    std::optional<QString> m_note;
    std::optional<PaymentMethod> m_paymentMethod;
    std::optional<Order> m_order;
    std::optional<TakeAwayDetail> m_takeawayDetail;
    qint64 m_surcharge = 0;
    qint64 m_customDiscount = 0;
    std::optional<QString> m_firstname;
    std::optional<QString> m_lastname;

    // Ids of the lines the held order already carries, so a resubmit sends only the new ones.
    QSet<QString> m_sentLines;
    bool m_creatingOrder = false;

    CartItemsModel m_model;
    CartTransactions m_transactions;
    std::unique_ptr<CartOrderCreation> m_creation;
    std::unique_ptr<CartPayments> m_payments;
    std::unique_ptr<OrderCompletion> m_completion;
    std::unique_ptr<OrderCancellation> m_cancellation;
};
