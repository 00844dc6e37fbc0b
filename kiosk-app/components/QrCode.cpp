/*
 * Encodes text as a QR code and draws it module by module into a square image. Each paint renders
 * again from the stored text at the item's current size, so no image is kept.
 */
#include "QrCode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

constexpr int kQuietZone = 4;

struct QrDeleter {
    void operator()(QRcode *code) const { QRcode_free(code); }
};

} // namespace

QrCode::QrCode(QQuickItem *parent)
    : QQuickPaintedItem(parent) {}

void QrCode::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    update();
}

void QrCode::paint(QPainter *painter) {
    const int side = int(std::min(width(), height()));
    const QImage image = render(m_text, side);
    if (!image.isNull())
        painter->drawImage(QPointF((width() - side) / 2, (height() - side) / 2), image);
}

QImage QrCode::render(const QString &text, int size) {
    if (text.isEmpty() || size <= 0)
        return {};
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits; null means it could not encode
    // the text.
    const std::unique_ptr<QRcode, QrDeleter> code(QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M));
    if (!code)
        return {};
    const int modules = code->width + 2 * kQuietZone;
    // With a code 21 modules wide and size 300: 29 modules with the margins, scale 10, offset 5.
    const int scale = std::max(1, size / modules);
    const int offset = (size - modules * scale) / 2;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 is the module's colour, set for black; the other bits describe its role.
            if (code->data[y * code->width + x] & 1)
                painter.drawRect(offset + (x + kQuietZone) * scale, offset + (y + kQuietZone) * scale, scale,
                                 scale);
        }
    }
    return image;
}
