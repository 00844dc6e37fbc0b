#pragma once

#include "StoreListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppState;
class Preferences;
class SecretStore;
class Services;
class UiServices;

// The staff sign-in: the mobile number and password typed on the kiosk's keyboard, validated on
// submit, then sign-in, account and store list against the backend; one store goes straight home,
// several open the store picker. The password is never stored and never shown in clear.
class LoginState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The mobile number as typed, without the "+61" prefix.
    Q_PROPERTY(QString mobile READ mobile NOTIFY changed)
    /// As many dots as the password has characters.
    Q_PROPERTY(QString maskedPassword READ maskedPassword NOTIFY changed)
    /// The fields' error texts after a failed submit, else empty.
    Q_PROPERTY(QString mobileError READ mobileError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    /// The stores offered by the picker.
    Q_PROPERTY(StoreListModel *stores READ stores CONSTANT)
public:
    static inline const QString kPicker = QStringLiteral("/select_store");

    struct Peers {
        Services *services = nullptr;
        AppState *appState = nullptr;
        Preferences *preferences = nullptr;
        SecretStore *secrets = nullptr;
        UiServices *ui = nullptr;
    };

    explicit LoginState(QObject *parent = nullptr);
    void setPeers(Peers peers) { m_peers = peers; }

    [[nodiscard]] QString mobile() const { return m_mobile; }
    [[nodiscard]] QString password() const { return m_password; }
    [[nodiscard]] QString maskedPassword() const { return QString(m_password.size(), QChar(0x2022)); }
    [[nodiscard]] QString mobileError() const { return m_mobileError; }
    [[nodiscard]] QString passwordError() const { return m_passwordError; }
    [[nodiscard]] StoreListModel *stores() { return &m_stores; }

    // Opens the text dialog on the field; each key updates the field at once.
    Q_INVOKABLE void editUsername();
    Q_INVOKABLE void editPassword();
    void _updateUsername(const QString &text);
    void _updatePassword(const QString &text);

    // Validates and, when both fields are filled, signs in.
    Q_INVOKABLE void submit();
    QCoro::Task<> _handleSubmitted();
    // The store picker's choice.
    Q_INVOKABLE void selectStore(const QString &storeId);
    QCoro::Task<> _selectStore(QString storeId);

    [[nodiscard]] static QString _validateUsername(const QString &text);
    [[nodiscard]] static QString _validatePassword(const QString &text);

signals:
    void changed();

private:
    void usePeersOfRoot();
    void edit(bool password);
    QCoro::Task<> _login();
    QCoro::Task<> enterStore(QString storeId);

    Peers m_peers;
    QString m_mobile;
    QString m_password;
    QString m_mobileError;
    QString m_passwordError;
    StoreListModel m_stores;
};
