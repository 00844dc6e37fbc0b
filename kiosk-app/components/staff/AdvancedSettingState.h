#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class SocketClientService;

// The advanced settings dialog: every control shows the stored settings or the application state's
// option lists and applies a tap at once; the station row keeps the typed address and the link's
// connected / connecting flags, which only this dialog's own actions change after opening.
class AdvancedSettingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool clearTableAfterOrderPlaced READ clearTableAfterOrderPlaced NOTIFY changed)
    Q_PROPERTY(int orientationAngle READ orientationAngle NOTIFY changed)
    /// "FLAT" or "STEP".
    Q_PROPERTY(QString orderMode READ orderMode NOTIFY changed)
    /// The payment methods the store allows: {method, label, selected}, in the options' order.
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods NOTIFY changed)
    /// The order types: {type: "DINEIN"|"TAKEAWAY", labelKey: "inStore"|"takeAway", selected}.
    Q_PROPERTY(QVariantList orderTypes READ orderTypes NOTIFY changed)
    /// The table scans, same form as orderTypes.
    Q_PROPERTY(QVariantList scanningTypes READ scanningTypes NOTIFY changed)
    /// The customer-name row shows only while take-away is offered.
    Q_PROPERTY(bool showInputUserName READ showInputUserName NOTIFY changed)
    Q_PROPERTY(bool inputUserName READ inputUserName NOTIFY changed)
    Q_PROPERTY(bool photoShown READ photoShown NOTIFY changed)
    Q_PROPERTY(bool optionPhotoShown READ optionPhotoShown NOTIFY changed)
    Q_PROPERTY(bool suboptionNew READ suboptionNew NOTIFY changed)
    Q_PROPERTY(bool standaloneMode READ standaloneMode NOTIFY changed)
    /// Offline and local mode both on.
    Q_PROPERTY(bool localMode READ localMode NOTIFY changed)
    /// The station address field; typing stores nothing.
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY linkChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY linkChanged)
public:
    explicit AdvancedSettingState(QObject *parent = nullptr);
    // For tests; production takes the root's on open().
    void setPeers(AppState *appState, SocketClientService *socket);

    // When the dialog opens: the field gets the link's host, else the stored address; the dot the
    // link's connected flag at this moment.
    Q_INVOKABLE void open();

    [[nodiscard]] bool clearTableAfterOrderPlaced() const;
    [[nodiscard]] int orientationAngle() const;
    [[nodiscard]] QString orderMode() const;
    [[nodiscard]] QVariantList paymentMethods() const;
    [[nodiscard]] QVariantList orderTypes() const;
    [[nodiscard]] QVariantList scanningTypes() const;
    [[nodiscard]] bool showInputUserName() const;
    [[nodiscard]] bool inputUserName() const;
    [[nodiscard]] bool photoShown() const;
    [[nodiscard]] bool optionPhotoShown() const;
    [[nodiscard]] bool suboptionNew() const;
    [[nodiscard]] bool standaloneMode() const;
    [[nodiscard]] bool localMode() const;
    [[nodiscard]] QString address() const { return m_address; }
    void setAddress(const QString &address);
    [[nodiscard]] bool isConnected() const { return m_isConnected; }
    [[nodiscard]] bool isConnecting() const { return m_isConnecting; }

    Q_INVOKABLE void setClearTable(bool clear);
    Q_INVOKABLE void setOrientation(int angle);
    Q_INVOKABLE void setOrderMode(const QString &mode);
    Q_INVOKABLE void togglePaymentMethod(const QString &method);
    Q_INVOKABLE void toggleOrderType(const QString &type);
    Q_INVOKABLE void toggleScanningType(const QString &type);
    Q_INVOKABLE void setInputUserName(bool input);
    Q_INVOKABLE void setPhotoShown(bool shown);
    Q_INVOKABLE void setOptionPhotoShown(bool shown);
    Q_INVOKABLE void setSuboptionNew(bool newLayout);
    Q_INVOKABLE void setStandaloneMode(bool standalone);

    Q_INVOKABLE void selectLocalConnection();
    Q_INVOKABLE void selectCloudConnection();
    Q_INVOKABLE void connectSocket();
    Q_INVOKABLE void disconnectSocket();
    QCoro::Task<> _selectLocalConnection();
    QCoro::Task<> _selectCloudConnection();
    QCoro::Task<> _connectSocket();
    QCoro::Task<> _disconnectSocket();

signals:
    void changed();
    void addressChanged();
    void linkChanged();

private:
    void setLink(bool connected, bool connecting);

    QPointer<AppState> m_appState;
    QPointer<SocketClientService> m_socket;
    bool m_hasPeers = false;
    QString m_address;
    bool m_isConnected = false;
    bool m_isConnecting = false;
};
