/*
 * Decodes base64 text once, when it changes, and paints the kept image centred in the item with
 * its proportions preserved.
 */
#include "Base64Image.h"

#include <QPainter>

namespace {
// Larger texts are not an image a wallet would send for a QR code.
constexpr qsizetype kMaxBase64 = 4 * 1024 * 1024;
} // namespace

Base64Image::Base64Image(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

QImage Base64Image::decode(const QString &base64) {
    // The limit counts characters, 4,194,304 of them, and is tested before any decoding.
    if (base64.isEmpty() || base64.size() > kMaxBase64)
        return {};
    const auto bytes =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    return QImage::fromData(*bytes);
}

void Base64Image::setData(const QString &data) {
    if (m_data == data)
        return;
    m_data = data;
    // Decoded before the signal, so a listener reading valid sees the new image's state.
    m_image = decode(data);
    emit dataChanged();
    update();
}

void Base64Image::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    // A 200x100 image in a 100x100 item becomes 100x50 and starts at y 25.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter->drawImage(target, m_image);
}
