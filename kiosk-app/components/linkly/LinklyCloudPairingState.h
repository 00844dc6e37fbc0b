#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LinklyCloudState;
class UiServices;

// The Linkly Cloud pairing form: the three credentials as typed on the on-screen keyboard, PAIR and
// RESET PAIRING. The password stays in C++: the form only shows how many characters it has.
class LinklyCloudPairingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username NOTIFY changed)
    /// One dot per character of the password.
    Q_PROPERTY(QString passwordMask READ passwordMask NOTIFY changed)
    Q_PROPERTY(QString pairCode READ pairCode NOTIFY changed)
    Q_PROPERTY(bool paired READ paired NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit LinklyCloudPairingState(QObject *parent = nullptr);
    LinklyCloudPairingState(LinklyCloudState *linkly, UiServices *ui, QObject *parent = nullptr);

    [[nodiscard]] const QString &username() const { return m_username; }
    [[nodiscard]] QString passwordMask() const { return QString(m_password.size(), QChar(0x2022)); }
    [[nodiscard]] const QString &pairCode() const { return m_pairCode; }
    [[nodiscard]] bool paired() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    // The stored credentials, once the state has loaded them.
    Q_INVOKABLE void start();
    Q_INVOKABLE void editUsername() { edit(Field::Username); }
    Q_INVOKABLE void editPassword() { edit(Field::Password); }
    Q_INVOKABLE void editPairCode() { edit(Field::PairCode); }
    Q_INVOKABLE void setUsername(const QString &text);
    Q_INVOKABLE void setPassword(const QString &text);
    Q_INVOKABLE void setPairCode(const QString &text);
    Q_INVOKABLE void pair();
    Q_INVOKABLE void resetPairing();

signals:
    void changed();

private:
    enum class Field { Username, Password, PairCode };
    void edit(Field field);
    QCoro::Task<> _start();
    QCoro::Task<> _pair();
    QCoro::Task<> _resetPairing();

    QPointer<LinklyCloudState> m_linkly;
    UiServices *m_ui = nullptr;
    QString m_username;
    QString m_password;
    QString m_pairCode;
    bool m_busy = false;
};
