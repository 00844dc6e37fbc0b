#pragma once

#include "PinAttemptGuard.h"
#include "TimeoutRouteObserver.h"
#include "utils/Preferences.h"
#include "utils/SecretStore.h"
#include "utils/ui/Dialogs.h"
#include "utils/ui/Navigator.h"
#include "utils/ui/Overlay.h"
#include "utils/ui/WindowOrientation.h"

#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppDatabase;
class AppState;
class Services;
class SocketClientService;
class CartState;
class OrderingAppStateAdapter;
class PrinterManager;
class PrinterState;
class SpiState;
class MessageModel;
class WindcaveState;
class LinklyCloudState;
class AnzState;

// The application root: owns the UI services and, for the whole run, the state objects and the
// database, each made the first time something asks for it. Screens reach it as `AppRoot`.
class AppRoot : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(Dialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(Overlay *overlay READ overlay CONSTANT)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    /// The application version shown on the staff screens.
    Q_PROPERTY(QString version READ version CONSTANT)
    /// Wrong-PIN waits, kept for the whole run.
    Q_PROPERTY(PinAttemptGuard *pinAttemptGuard READ pinAttemptGuard CONSTANT)
public:
    static inline const QString kAccessToken = QStringLiteral("accessToken");

    // `startLocale` is the locale text start-up passes ("en_AU").
    AppRoot(Preferences &preferences, SecretStore &secrets, QString databasePath,
            QString startLocale = QStringLiteral("en_AU"), QObject *parent = nullptr);
    ~AppRoot() override;

    [[nodiscard]] static AppRoot *current();
    static AppRoot *create(QQmlEngine *, QJSEngine *);
    template<typename T>
    static T *qmlInstance(T *object) {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

    [[nodiscard]] Navigator *navigator() { return &m_navigator; }
    [[nodiscard]] Dialogs *dialogs() { return &m_dialogs; }
    [[nodiscard]] Overlay *overlay() { return &m_overlay; }
    [[nodiscard]] UiServices &ui() { return m_ui; }
    [[nodiscard]] TimeoutRouteObserver *timeoutObserver() { return &m_timeoutObserver; }
    [[nodiscard]] PinAttemptGuard *pinAttemptGuard() { return &m_pinAttemptGuard; }
    [[nodiscard]] static QString version();
    [[nodiscard]] Preferences &preferences() { return m_preferences; }
    [[nodiscard]] SecretStore &secrets() { return m_secrets; }

    AppState *appState();
    // The backend client, shared by every state object.
    Services &services();
    // The one link to the point-of-sale station.
    SocketClientService &socketClient();
    PrinterState *printerState();
    CartState *cartState();
    SpiState *spiState();
    MessageModel *messageModel();
    WindcaveState *windcaveState();
    LinklyCloudState *linklyCloudState();
    AnzState *anzState();
    // The one database, opened at its first statement and closed with the root.
    AppDatabase &database();
    // Which state objects exist so far (for checks that nothing is made before it is needed).
    [[nodiscard]] QStringList createdStates() const;

    // "/home" when both the access token and the store id are stored, else "/login".
    [[nodiscard]] QString firstRoute() const;
    // The interface language: the stored "locale" when it is "en" or "zh", else the start locale's.
    [[nodiscard]] QString language() const { return m_language; }
    // Automatic printing: on when "autoPrintReceipt" is absent or reads "true" in any case.
    [[nodiscard]] bool autoPrintReceiptAtStart() const;

    // Fills the route and dialog tables (ScreenTable.cpp) and shows the first route.
    void start();
    // The kiosk's window: it is turned to the settings' screen angle now and whenever it changes.
    void attachWindow(QWindow *window);

signals:
    void languageChanged();

private:
    template<typename T>
    T *lazy(std::unique_ptr<T> &slot);
    [[nodiscard]] std::optional<QString> storeId() const;
    void registerRoutes();

    Preferences &m_preferences;
    SecretStore &m_secrets;
    QString m_databasePath;
    QString m_language;
    Navigator m_navigator;
    Dialogs m_dialogs;
    Overlay m_overlay;
    AppUiServices m_ui;
    TimeoutRouteObserver m_timeoutObserver;
    PinAttemptGuard m_pinAttemptGuard;
    WindowOrientation m_orientation;

    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<SocketClientService> m_socketClient;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<PrinterManager> m_printerManager;
    std::unique_ptr<PrinterState> m_printerState;
    std::unique_ptr<OrderingAppStateAdapter> m_orderingAppState;
    std::unique_ptr<CartState> m_cartState;
    std::unique_ptr<SpiState> m_spiState;
    std::unique_ptr<MessageModel> m_messageModel;
    std::unique_ptr<WindcaveState> m_windcaveState;
    std::unique_ptr<LinklyCloudState> m_linklyCloudState;
    std::unique_ptr<AnzState> m_anzState;
};
