#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A QR code of a text, drawn black on white with a four-module quiet zone and scaled to the item.
class QrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit QrCode(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);

    void paint(QPainter *painter) override;

    // The code as an image of `size` pixels square (whole modules, centred); null when the text
    // cannot be encoded.
    static QImage render(const QString &text, int size);

signals:
    void textChanged();

private:
    QString m_text;
};
