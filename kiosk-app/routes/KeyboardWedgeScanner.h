#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// Reads a keyboard-wedge barcode scanner: the device types the code and ends it with Enter. While
// active it takes every key press of the application, drops control characters and keeps at most
// 30 characters, then reports the code once.
class KeyboardWedgeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Listening (the dialog is open).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    static constexpr int kMaxLength = 30;

    explicit KeyboardWedgeScanner(QObject *parent = nullptr);
    ~KeyboardWedgeScanner() override;

    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

    // One key press: its key code and text. True when the press was taken.
    bool feed(int key, const QString &text);

signals:
    void activeChanged();
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_active = false;
    QString m_buffer;
};
