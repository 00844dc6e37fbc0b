/*
 * Holds what the customer enters and chooses on the cart page and turns it into an order. Nearly
 * all displayed values are computed on request from the app, the cart and a few own fields, and
 * the single changed() signal makes bindings read them again. start() reads the card providers and
 * launches the existing-order check, which ends the loading state; afterFirstFrame() then may
 * preselect a payment method and open the table scan. tapTile() and checkout() both validate the
 * names and meet in _handleSubmitOrder(), where m_submitting lets one submission run at a time.
 * Coroutines test a QPointer to the page after each wait before touching its fields.
 */
#include "CartPageState.h"

#include "CartLineHandle.h"
#include "LiveTextEditing.h"
#include "MoneyText.h"
#include "TextLimits.h"
#include "l10n/LocalizedTexts.h"
#include "states/AppRoot.h"
#include "states/AppState.h"
#include "states/CartState.h"
#include "states/LinklyCloudState.h"
#include "states/SpiState.h"
#include "states/WindcaveState.h"
#include "utils/Task.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/UiServices.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCartPage, "vornex.cartpage")

namespace {

QString text(const QString &key) {
    return LocalizedTexts::instance()->byKey(key);
}

} // namespace

CartPageState::CartPageState(QObject *parent)
    : QObject(parent) {
    // The root is looked up at each call, not at construction, so the page can be created before
    // one exists. The reply is dropped: callers learn only whether the request threw.
    m_request = [](HttpMethod method, QString path, RequestOptions options) -> QCoro::Task<> {
        AppRoot *root = AppRoot::current();
        if (!root)
            throw std::logic_error("no application root");
        const ApiResponse reply = co_await root->services().asyncRequest(method, path, std::move(options));
        Q_UNUSED(reply)
    };
    m_createOrder = [this]() -> QCoro::Task<> {
        QPointer<CartState> cart = m_cart;
        if (!cart)
            throw std::logic_error("no cart");
        co_await cart->createOrder();
    };
    // Labels and counters with words are translated when read, so a language switch has to
    // announce them as changed.
    connect(LocalizedTexts::instance(), &LocalizedTexts::languageCodeChanged, this, &CartPageState::changed);
}

void CartPageState::setApp(AppState *app) {
    if (m_app == app)
        return;
    // The old app must be dropped first, or its changes would keep refreshing a page that shows
    // another one.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app)
        connect(m_app, &AppState::changed, this, &CartPageState::changed);
    emit changed();
}

void CartPageState::setCart(CartState *cart) {
    if (m_cart == cart)
        return;
    if (m_cart)
        disconnect(m_cart, nullptr, this, nullptr);
    m_cart = cart;
    if (m_cart)
        connect(m_cart, &CartState::changed, this, &CartPageState::changed);
    emit changed();
}

void CartPageState::setWindcavePaired(bool paired) {
    if (m_windcavePaired != paired) {
        m_windcavePaired = paired;
        emit changed();
    }
}

void CartPageState::setLinklyCloudReady(bool ready) {
    if (m_linklyCloudReady != ready) {
        m_linklyCloudReady = ready;
        emit changed();
    }
}

PaymentOffer CartPageState::offer() const {
    if (!m_app)
        return {};
    // Built anew on each call, so it follows the app's current options and the two readiness
    // flags. Indexes into its tiles are therefore good only for the offer they were taken from.
    return PaymentOffer::build(m_app->paymentMethodOptions(), m_windcavePaired, m_linklyCloudReady);
}

QVariantList CartPageState::tiles() const {
    QVariantList rows;
    const bool chosen = m_cart && m_cart->hasPaymentMethod();
    const QMetaEnum methods = QMetaEnum::fromType<PaymentMethod>();
    for (const PaymentOffer::Tile &tile : offer().tiles) {
        const bool card = tile.kind == PaymentOffer::TileKind::Card;
        // The method travels as its enum member name. A tile that is not a card is highlighted at
        // all times; a card tile only while its method is the cart's chosen one, so with no choice
        // made no card is highlighted.
        rows << QVariantMap{
            {QStringLiteral("label"), text(tile.labelKey)},
            {QStringLiteral("method"), QString::fromLatin1(methods.valueToKey(int(tile.method)))},
            {QStringLiteral("card"), card},
            {QStringLiteral("highlighted"),
             !card || (chosen && m_cart->paymentMethodValue() == tile.method)}};
    }
    return rows;
}

QString CartPageState::buttonLabel() const {
    return text(offer().buttonLabelKey);
}

QString CartPageState::headerLine() const {
    QString line;
    // Takeaway wins over a scanned text, and a scanned text wins over the table code. A scan that
    // left an empty text still counts as scanned, so the header then shows the dash and not the
    // table code.
    if (m_cart && m_cart->orderType() == OrderType::TAKEAWAY)
        line = text(QStringLiteral("takeAway"));
    else if (m_headerText)
        line = *m_headerText;
    else if (m_app)
        line = m_app->tableCode();
    return line.isEmpty() ? QStringLiteral("—") : line;
}

QString CartPageState::noteCounter() const {
    return TextLimits::counter(m_noteText, kNoteLimit);
}

bool CartPageState::askNames() const {
    return m_app && m_app->inputUserName();
}

void CartPageState::setFirstName(const QString &name) {
    const QString taken = TextLimits::firstGraphemes(name, kNameLimit);
    // The error flag is part of the test so that entering the same name again still clears the
    // mark; otherwise an unchanged value would leave the field shown as wrong.
    if (taken == m_firstName && !m_firstNameError)
        return;
    m_firstName = taken;
    m_firstNameError = false;
    emit changed();
}

void CartPageState::setLastName(const QString &name) {
    const QString taken = TextLimits::firstGraphemes(name, kNameLimit);
    if (taken == m_lastName && !m_lastNameError)
        return;
    m_lastName = taken;
    m_lastNameError = false;
    emit changed();
}

QString CartPageState::firstNameCounter() const {
    return TextLimits::counter(m_firstName, kNameLimit);
}

QString CartPageState::lastNameCounter() const {
    return TextLimits::counter(m_lastName, kNameLimit);
}

QString CartPageState::itemsText() const {
    return QString::number(m_cart ? m_cart->cartTotalQuantity() : 0) + u' ' + text(QStringLiteral("items"));
}

QString CartPageState::totalText() const {
    return QStringLiteral("$ ") + MoneyText::twoDecimals(m_cart ? m_cart->cartTotal() : 0);
}

void CartPageState::toast(const QString &key, int durationMs) {
    if (m_cart)
        m_cart->element().showToast(text(key), ToastPosition::Bottom, durationMs);
}

void CartPageState::start() {
    // Readiness is read synchronously first, so the offer is already settled when the check ends
    // and the payment region replaces the spinner.
    readProviders();
    detach(_checkExistedOrder(), "existing-order check");
}

void CartPageState::readProviders() {
    AppRoot *root = AppRoot::current();
    if (!root)
        return;
    // The page reads them once and does not follow later changes. The Windcave state publishes its
    // paired flag as the property "paired"; until it does, Windcave counts as not paired.
    setWindcavePaired(root->windcaveState()->property("paired").toBool());
    setLinklyCloudReady(root->spiState()->typeText() == QLatin1String("LINKLYCLOUD") &&
                        root->linklyCloudState()->isPaired());
}

QCoro::Task<> CartPageState::_checkExistedOrder() {
    // The page may be closed while the request is under way, and this pointer is how the code
    // after the wait notices.
    QPointer self(this);
    // A missing app counts as offline: no request is sent, but loading still ends below.
    const bool offline = !m_app || m_app->setting().offlineMode;
    // A store id set through setStoreId() wins even when it is empty, in which case the check is
    // skipped.
    const QString storeId =
        m_storeId.value_or(m_app && m_app->storeDetail() ? m_app->storeDetail()->id : QString());
    // Without a loaded store there is nothing to ask about (and no path to ask on).
    if (!offline && storeId.isEmpty())
        qCDebug(lcCartPage) << "existing-order check skipped: no store loaded";
    if (!offline && !storeId.isEmpty()) {
        const QDateTime now = m_clock();
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        RequestOptions options;
        // The creation range is the 24 hours up to the clock's current time, both ends taken from
        // the same reading.
        options.params = {{QStringLiteral("pageIdx"), QStringLiteral("0")},
                          {QStringLiteral("pageSize"), QStringLiteral("100")},
                          {QStringLiteral("status"), QStringLiteral("PENDING PROCESSING")},
                          {QStringLiteral("paymentStatus"), QStringLiteral("UNPAID")},
                          {QStringLiteral("type"), QStringLiteral("DINEIN")},
                          {QStringLiteral("storeId"), storeId},
                          {QStringLiteral("createDateFrom"), now.addSecs(-24 * 3600).toString(format)},
                          {QStringLiteral("createDateTo"), now.toString(format)}};
        // The local copy keeps the callable and its captures alive while the coroutine is
        // suspended, even if setRequest() replaces the member or the page is destroyed.
        Request request = m_request;
        try {
            // The id becomes one path segment, so it is percent-encoded; a "/" in it would become
            // "%2F" and not split the path.
            const QString path = QStringLiteral("/store/") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(storeId)) +
                                 QStringLiteral("/order/pageList");
            auto sent = request(HttpMethod::Get, path, std::move(options));
            co_await std::move(sent);
        } catch (const std::exception &e) {
            // A failed check must not block payment, so it is only logged and the loading state
            // ends as after a success.
            qCDebug(lcCartPage) << "Failed to check existing orders: " << e.what();
        }
    }
    if (!self)
        co_return;
    m_loading = false;
    emit changed();
}

void CartPageState::_setDefaultPaymentMethod() {
    const PaymentOffer o = offer();
    // Only a sole offered method is preselected, replacing whatever the cart held. With none or
    // with two or more, the cart's choice is left as it is.
    if (m_cart && o.offered.size() == 1)
        m_cart->updatePaymentMethod(o.offered.first());
}

void CartPageState::afterFirstFrame() {
    _setDefaultPaymentMethod();
    if (!m_app || !m_cart)
        return;
    const OrderType type = m_cart->orderType();
    if ((type == OrderType::TAKEAWAY && m_app->checkIsScanningTakeAwayType()) ||
        (type == OrderType::DINEIN && m_app->checkIsScanningDineInType()))
        detach(_onScanTableQRCode(), "table scan");
}

QCoro::Task<> CartPageState::_onScanTableQRCode() {
    QPointer self(this);
    // The cart is held separately from m_cart, which setCart() may replace while the dialog is
    // open; the result is read from the cart the scan was started for.
    QPointer<CartState> cart = m_cart;
    if (!cart)
        co_return;
    const QString name = QStringLiteral("TableScanDialog");
    auto shown = cart->element().dialogs().show(name);
    const QVariant closed = co_await std::move(shown);
    Q_UNUSED(closed)
    if (!self || !cart)
        co_return;
    // The outcome is read from the cart's note, not from the dialog's return value. From here on
    // m_headerText has a value, so composedNote() puts a non-empty code in front of whatever is
    // typed next.
    m_noteText.clear();
    m_headerText = cart->noteText();
    emit changed();
}

void CartPageState::updateNote(const QString &typed) {
    m_noteText = TextLimits::firstGraphemes(typed, kNoteLimit);
    emit changed();
}

QString CartPageState::composedNote() const {
    const QString code = scannedCode();
    // With code "12" and typed note "no ice" the result is "12 no ice", and with a blank note just
    // "12". Without a code it is "no ice" followed by a space.
    if (code.isEmpty())
        return m_noteText + u' ';
    return m_noteText.trimmed().isEmpty() ? code : code + u' ' + m_noteText;
}

bool CartPageState::validateNames(bool store) {
    // When names are not asked for, validation passes and the cart's names are left untouched.
    if (!askNames())
        return true;
    const QString first = m_firstName.trimmed();
    const QString last = m_lastName.trimmed();
    if (first.isEmpty() || last.isEmpty()) {
        // Both flags are set in one pass, so two missing names are marked together. Names made
        // only of spaces count as missing because the trimmed copies are tested.
        m_firstNameError = first.isEmpty();
        m_lastNameError = last.isEmpty();
        emit changed();
        toast(QStringLiteral("fullNameRequired"));
        return false;
    }
    if (store && m_cart) {
        // The cart receives the trimmed names, while the page's own fields keep what was typed.
        m_cart->updateFirstName(first);
        m_cart->updateLastName(last);
    }
    return true;
}

void CartPageState::tapTile(int index) {
    if (m_submitting || !m_cart)
        return;
    const PaymentOffer o = offer();
    // The offer may have shrunk since the tile was drawn, so the index is checked against the
    // current tiles.
    if (index < 0 || index >= o.tiles.size())
        return;
    // The method is stored before the names are checked, so the choice survives a failed
    // validation and checkout() can use it later.
    m_cart->updatePaymentMethod(o.tiles.at(index).method);
    if (validateNames(true))
        _handleSubmitOrder();
}

void CartPageState::checkout() {
    if (m_submitting || !m_cart)
        return;
    if (!validateNames(true))
        return;
    const PaymentOffer o = offer();
    // The fallback applies only when the cart has no method yet, and only after the names pass; an
    // earlier choice is never overwritten here.
    if (!m_cart->hasPaymentMethod() && o.fallback)
        m_cart->updatePaymentMethod(*o.fallback);
    _handleSubmitOrder();
}

void CartPageState::_handleSubmitOrder() {
    if (m_submitting || !m_cart)
        return;
    // The note is composed from its two parts each time and replaces the cart's note, so a second
    // attempt does not repeat the scanned code. It is written even when the missing method stops
    // the submission below.
    m_cart->updateNote(composedNote());
    if (!m_cart->hasPaymentMethod()) {
        toast(QStringLiteral("paymentMethodRequired"), 3000);
        return;
    }
    // Set before the coroutine starts, so a second tap during the submission returns early;
    // runCreateOrder() clears it.
    m_submitting = true;
    emit changed();
    detach(runCreateOrder(), "submit order");
}

QCoro::Task<> CartPageState::runCreateOrder() {
    QPointer self(this);
    // As with the request, the copy keeps the callable alive across the wait.
    CreateOrder create = m_createOrder;
    try {
        co_await create();
    } catch (const std::exception &e) {
        // A failure is logged and not passed on, and m_submitting is cleared afterwards in either
        // case, so the customer can try again.
        qCWarning(lcCartPage) << "order submission failed:" << e.what();
    }
    if (!self)
        co_return;
    m_submitting = false;
    emit changed();
}

void CartPageState::confirmEmptyCart() {
    if (!m_cart)
        return;
    m_cart->emptyCart();
    m_cart->element().navigator().pop();
}

void CartPageState::addMore() {
    if (m_cart)
        m_cart->element().navigator().pop();
}

void CartPageState::editNote() {
    if (!m_cart)
        return;
    QPointer self(this);
    // The dialog can report a key after the page is gone, so the callback goes through the
    // QPointer. updateNote() applies the length limit to each report.
    LiveTextEditing::open(m_cart->element().dialogs(), this, m_noteText, [self](const QString &typed) {
        if (self)
            self->updateNote(typed);
    });
}

void CartPageState::editName(bool first) {
    if (!m_cart)
        return;
    QPointer self(this);
    LiveTextEditing::open(m_cart->element().dialogs(), this, first ? m_firstName : m_lastName,
                          [self, first](const QString &typed) {
                              if (!self)
                                  return;
                              // Going through the setters applies the name limit and clears the
                              // error mark while the customer types.
                              first ? self->setFirstName(typed) : self->setLastName(typed);
                          });
}

int CartPageState::indexOfLine(const QString &lineId) const {
    if (!m_cart || lineId.isEmpty())
        return -1;
    const QList<CartItem> &items = m_cart->items();
    for (int i = 0; i < items.size(); ++i) {
        // An unset id never matches, and the first of several equal ids is taken. A result of zero
        // or more also tells callers that m_cart is not null.
        if (items.at(i).itemUuid == lineId)
            return i;
    }
    return -1;
}

QString CartPageState::lineName(const QString &lineId) const {
    const int index = indexOfLine(lineId);
    return index < 0 ? QString()
                     : m_cart->items().at(index).product.getNameByLocale(
                           LocalizedTexts::instance()->languageCode());
}

void CartPageState::editLine(const QString &lineId) {
    const int index = indexOfLine(lineId);
    if (index < 0)
        return;
    // The line is copied into the QVariant, so the dialog holds no reference into the cart's list,
    // which may change while it is open.
    m_cart->element().dialogs().open(
        QStringLiteral("ProductDialog"),
        {{QStringLiteral("line"), QVariant::fromValue(m_cart->items().at(index))}});
}

bool CartPageState::removeLine(const QString &lineId) {
    const int index = indexOfLine(lineId);
    if (index < 0)
        return false;
    m_cart->removeFromCart(index);
    return true;
}
