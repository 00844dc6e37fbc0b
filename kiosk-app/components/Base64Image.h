#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// An image given as base64 text (PNG, JPEG, ...), scaled to fit the item. `valid` is false when
// the text does not decode to an image.
class Base64Image : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY dataChanged)
public:
    explicit Base64Image(QQuickItem *parent = nullptr);

    [[nodiscard]] QString data() const { return m_data; }
    void setData(const QString &data);
    [[nodiscard]] bool valid() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

    // The decoded image; null when the text is not strict base64 of an image.
    static QImage decode(const QString &base64);

signals:
    void dataChanged();

private:
    QString m_data;
    QImage m_image;
};
