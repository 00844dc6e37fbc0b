#pragma once

#include "CartItem.h"
#include "CartItemsModel.h"
#include "OrderPrinter.h"
#include "db/Value.h"
#include "models/Order.h"
#include "models/OrderEnums.h"
#include "models/PyngStoreConfig.h"
#include "models/TakeAwayDetail.h"
#include "service/Services.h"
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

#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;
class UiServices;
class AppDatabase;
class Services;
class SocketClientService;
class SpiState;
class AnzState;
class WindcaveState;
class LinklyCloudState;
class PyngDirectService;
class HuepayDirectService;
class OrderingAppState;

// What the cart works with besides the screen. Each peer may be missing while the kiosk starts;
// an operation that needs a missing one fails with std::logic_error and changes nothing. The
// database and the provider states are looked up when first needed, so none is made early.
struct CartPeers {
    template<typename T>
    using Lookup = std::function<T *()>;

    OrderingAppState *appState = nullptr;
    Lookup<AppDatabase> database;
    Services *services = nullptr;
    SocketClientService *socket = nullptr;
    Lookup<SpiState> spi;
    Lookup<AnzState> anz;
    Lookup<WindcaveState> windcave;
    Lookup<LinklyCloudState> linklyCloud;
    PyngDirectService *pyng = nullptr;
    HuepayDirectService *huepay = nullptr;
    OrderPrinterFactory printer;
};

// Clock and waits of the cart, production values by default.
struct CartTimings {
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };
    // A completion request that got no answer is sent again after this wait, doubling up to
    // `retryMax`, at most `retryAttempts` times in all.
    std::chrono::milliseconds retryFirst{1000};
    std::chrono::milliseconds retryMax{30000};
    int retryAttempts = 10;
};

// The customer's cart and the flow of its one order: lines and totals, order creation, payment
// start, completion and cancellation. Money in cents.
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
    static inline const QString kOrderClient = QStringLiteral("VORNEX");

    CartState(UiServices &ui, CartPeers peers = {}, CartTimings timings = {}, QObject *parent = nullptr);
    ~CartState() override;
    // The root's instance for QML; it stays owned by the root.
    static CartState *create(QQmlEngine *, QJSEngine *);
    // The payment dialogs the cart opens; the inactivity count holds still while one is open.
    static QSet<QString> paymentDialogs();

    void setPeers(CartPeers peers) { m_peers = std::move(peers); }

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
    [[nodiscard]] UiServices &element() const { return m_ui; }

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
    QCoro::Task<> runPayHandler(PaymentMethod method);
    QCoro::Task<> createNewOrder(const QString &storeId, const QString &localId);
    QCoro::Task<> addToHeldOrder(const QString &storeId);
    QCoro::Task<std::optional<Order>> _sendPaidOrderToPos(PaymentMethod method, QString orderUuid,
                                                          QString transactionId,
                                                          std::optional<Order> sent = std::nullopt);
    QCoro::Task<> finishPaidOrder(PaymentMethod method, Order paid, QString transactionId);
    QCoro::Task<QString> _ensurePyngFallbackTransactionRecord(QString orderUuid, QString transactionId);
    QCoro::Task<QJsonObject> postTransaction(OrderedJson body, bool suppressErrorToast = false);
    QCoro::Task<QByteArray> requestUntilAnswered(HttpMethod method, QString path, RequestOptions options);
    QCoro::Task<> showPaymentDialog(QString name, QVariantMap arguments);

    [[nodiscard]] OrderedJson transactionBody(const QString &orderUuid, const QString &method, qint64 amount,
                                              const QString &device = kOrderClient) const;
    void insertTransaction(const QString &orderUuid, const QString &uuid, qint64 amount,
                           Value<qint64> surcharge, Value<qint64> tradeFee, PaymentMethod method,
                           bool withSyncJob);
    void assignTableWhenNeeded();
    [[nodiscard]] QList<CartItem> unsentLines() const;
    void markLinesSent();
    void openOrderComplete(const Order &order);

    OrderingAppState &appState() const;
    AppDatabase &database() const;
    Services &services() const;
    [[nodiscard]] QString storeId() const;
    [[nodiscard]] bool offline() const;
    [[nodiscard]] QString heldOrderUuid() const;

    UiServices &m_ui;
    CartPeers m_peers;
    CartTimings m_timings;
    CartItemsModel m_model;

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
};
