#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rules of the minus / value / plus stepper: the floor is 0, `max` above 0 is the ceiling and
// `isFull` refuses every increase. A refused step reports the toast text instead of a value.
class NumberInputState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The quantity shown.
    Q_PROPERTY(int value MEMBER m_value NOTIFY configChanged)
    /// The ceiling; 0 or less means none.
    Q_PROPERTY(int max MEMBER m_max NOTIFY configChanged)
    /// The enclosing option has reached its own limit.
    Q_PROPERTY(bool isFull MEMBER m_isFull NOTIFY configChanged)
public:
    explicit NumberInputState(QObject *parent = nullptr);

    Q_INVOKABLE void _handleMinus();
    Q_INVOKABLE void _handlePlus();

signals:
    void configChanged();
    // The new quantity the caller should take.
    void requested(int value);
    // A refused step and the toast text that says why.
    void refused(const QString &message);

private:
    int m_value = 0;
    int m_max = 0;
    bool m_isFull = false;
};
