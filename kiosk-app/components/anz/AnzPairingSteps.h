#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The stepper of the pairing progress dialog: Connect, Login, Activate, read from the pairing
// status's value name ("connecting", "loggedIn", ...).
class AnzPairingSteps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    /// 0, 1 or 2.
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)
    /// The mark of each step.
    Q_PROPERTY(QStringList marks READ marks NOTIFY changed)
    /// The subtitle of each step.
    Q_PROPERTY(QStringList subtitles READ subtitles NOTIFY changed)
public:
    using QObject::QObject;

    [[nodiscard]] QString status() const { return m_status; }
    void setStatus(const QString &status);
    [[nodiscard]] int currentStep() const;
    // "error", "done", "progress" or "number".
    [[nodiscard]] QString mark(int step) const;
    [[nodiscard]] QStringList marks() const { return {mark(0), mark(1), mark(2)}; }
    [[nodiscard]] QStringList subtitles() const { return {subtitle(0), subtitle(1), subtitle(2)}; }
    [[nodiscard]] bool complete(int step) const;
    // "Connecting...", "Failed", "Logging in...", "Activating..." or "".
    [[nodiscard]] QString subtitle(int step) const;

signals:
    void changed();

private:
    QString m_status = QStringLiteral("idle");
};
