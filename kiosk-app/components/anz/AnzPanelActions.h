#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AnzState;
class UiServices;

// What the ANZ views start: pairing (with the progress dialog), reconnecting, unpairing (with the
// unpair dialog) and editing the terminal's address on the number pad. None of them is awaited by
// the view; each logs its own failure.
class AnzPanelActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AnzPanelActions(QObject *parent = nullptr);
    AnzPanelActions(AnzState *anz, UiServices *ui, QObject *parent = nullptr);

    // Opens the progress dialog; unless a chain runs, sets the transport up and starts one.
    Q_INVOKABLE void pair();
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void unpair();
    // Nothing while logged in.
    Q_INVOKABLE void editIpAddress();

    static inline const QString kConnectDialog = QStringLiteral("AnzConnectUI");
    static inline const QString kUnpairDialog = QStringLiteral("UnpairUI");

private:
    [[nodiscard]] bool chainRunning() const;

    AnzState *m_anz;
    UiServices *m_ui;
};
