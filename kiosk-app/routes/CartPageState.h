#pragma once

#include "PaymentOffer.h"
#include "service/Services.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "states/AppState.h"
#include "states/CartState.h"

// The cart page's view state: the payment offer, the note and names, the header and the submit.
class CartPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY changed)
    Q_PROPERTY(CartState *cart READ cart WRITE setCart NOTIFY changed)
    // Provider readiness, read once by the page (the page does not follow them).
    Q_PROPERTY(bool windcavePaired READ windcavePaired WRITE setWindcavePaired NOTIFY changed)
    Q_PROPERTY(bool linklyCloudReady READ linklyCloudReady WRITE setLinklyCloudReady NOTIFY changed)
    // Until the existing-order check ends the payment region shows only a spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    // Tiles: label, method (its member name), card (drawn highlighted when chosen), highlighted.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool noMethods READ noMethods NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    Q_PROPERTY(QString noteCounter READ noteCounter NOTIFY changed)
    Q_PROPERTY(bool askNames READ askNames NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY changed)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY changed)
    Q_PROPERTY(QString firstNameCounter READ firstNameCounter NOTIFY changed)
    Q_PROPERTY(QString lastNameCounter READ lastNameCounter NOTIFY changed)
    Q_PROPERTY(bool firstNameError READ firstNameError NOTIFY changed)
    Q_PROPERTY(bool lastNameError READ lastNameError NOTIFY changed)
    // "3 item(s)" and "$ 12.50".
    Q_PROPERTY(QString itemsText READ itemsText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    static constexpr int kNoteLimit = 30;
    static constexpr int kNameLimit = 10;
    // Sends one backend request; the production form goes through the root's backend client.
    using Request = std::function<QCoro::Task<>(HttpMethod, QString, RequestOptions)>;
    using CreateOrder = std::function<QCoro::Task<>()>;
    using Clock = std::function<QDateTime()>;

    explicit CartPageState(QObject *parent = nullptr);

    [[nodiscard]] AppState *app() const { return m_app; }
    void setApp(AppState *app);
    [[nodiscard]] CartState *cart() const { return m_cart; }
    void setCart(CartState *cart);
    [[nodiscard]] bool windcavePaired() const { return m_windcavePaired; }
    void setWindcavePaired(bool paired);
    [[nodiscard]] bool linklyCloudReady() const { return m_linklyCloudReady; }
    void setLinklyCloudReady(bool ready);
    void setRequest(Request request) { m_request = std::move(request); }
    void setCreateOrder(CreateOrder createOrder) { m_createOrder = std::move(createOrder); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The store whose open orders are checked; the loaded store's unless given.
    void setStoreId(QString storeId) { m_storeId = std::move(storeId); }
    // Reads the card providers' readiness (Windcave paired, Linkly Cloud ready) from the root's states.
    void readProviders();

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] PaymentOffer offer() const;
    [[nodiscard]] QVariantList tiles() const;
    [[nodiscard]] bool compact() const { return offer().compact(); }
    [[nodiscard]] bool noMethods() const { return offer().offered.isEmpty(); }
    [[nodiscard]] QString buttonLabel() const;
    [[nodiscard]] QString headerLine() const;
    [[nodiscard]] QString noteText() const { return m_noteText; }
    [[nodiscard]] QString noteCounter() const;
    [[nodiscard]] bool askNames() const;
    [[nodiscard]] QString firstName() const { return m_firstName; }
    [[nodiscard]] QString lastName() const { return m_lastName; }
    void setFirstName(const QString &name);
    void setLastName(const QString &name);
    [[nodiscard]] QString firstNameCounter() const;
    [[nodiscard]] QString lastNameCounter() const;
    [[nodiscard]] bool firstNameError() const { return m_firstNameError; }
    [[nodiscard]] bool lastNameError() const { return m_lastNameError; }
    [[nodiscard]] QString itemsText() const;
    [[nodiscard]] QString totalText() const;
    // The scanned buzzer/plate code, empty without one.
    [[nodiscard]] QString scannedCode() const { return m_headerText.value_or(QString()); }

    // Entry: starts the existing-order check.
    Q_INVOKABLE void start();
    // After the first frame: the default method, then the scan dialog when scanning is on.
    Q_INVOKABLE void afterFirstFrame();
    // The note the customer typed in the keyboard dialog (at most 30 characters).
    Q_INVOKABLE void updateNote(const QString &text);
    // Opens the keyboard dialog on the note; each key it reports becomes the note at once.
    Q_INVOKABLE void editNote();
    // Opens the keyboard dialog on the first (or last) name; each key it reports becomes the name.
    Q_INVOKABLE void editName(bool first);
    Q_INVOKABLE void tapTile(int index);
    Q_INVOKABLE void checkout();
    // The order note is the scanned code, then " " and the typed note when there is one; without a
    // code it is the typed note and one space.
    [[nodiscard]] QString composedNote() const;
    // Confirmed in the empty-cart dialog: empties the cart and closes the page.
    Q_INVOKABLE void confirmEmptyCart();
    Q_INVOKABLE void addMore();
    // The line's product name, and edit / remove by line id (a line gone meanwhile is left alone).
    [[nodiscard]] Q_INVOKABLE QString lineName(const QString &lineId) const;
    Q_INVOKABLE void editLine(const QString &lineId);
    Q_INVOKABLE bool removeLine(const QString &lineId);

    QCoro::Task<> _checkExistedOrder();
    QCoro::Task<> _onScanTableQRCode();

signals:
    void changed();

private:
    QCoro::Task<> _editLine(CartItem line);
    [[nodiscard]] int indexOfLine(const QString &lineId) const;
    bool validateNames(bool store);
    void _setDefaultPaymentMethod();
    void _handleSubmitOrder();
    QCoro::Task<> runCreateOrder();
    void toast(const QString &key, int durationMs = 2000);

    QPointer<AppState> m_app;
    QPointer<CartState> m_cart;
    bool m_windcavePaired = false;
    bool m_linklyCloudReady = false;
    bool m_loading = true;
    bool m_submitting = false;
    std::optional<QString> m_headerText;
    QString m_noteText;
    QString m_firstName;
    QString m_lastName;
    bool m_firstNameError = false;
    bool m_lastNameError = false;
    std::optional<QString> m_storeId;
    Request m_request;
    CreateOrder m_createOrder;
    Clock m_clock = [] {
        return QDateTime::currentDateTime();
    };
};
