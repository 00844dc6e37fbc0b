#pragma once

#include <QCoroTask>
#include <QObject>

// Lets one document run at a time use the printers. The transport holds a single connection
// per kind, so a run started without being awaited (a card slip) must not cut into another.
class PrintQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Waits until no other run holds the printers, then holds them.
    QCoro::Task<> acquire();
    void release();
    [[nodiscard]] bool busy() const { return m_busy; }

signals:
    void released();

private:
    bool m_busy = false;
};
