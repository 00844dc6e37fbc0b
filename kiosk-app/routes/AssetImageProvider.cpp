#include "AssetImageProvider.h"

#include <QFileInfo>
#include <QImageReader>
#include <QQmlEngine>

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

void AssetImageProvider::install(QQmlEngine &engine) {
    engine.addImageProvider(QLatin1String(kId), new AssetImageProvider);
}

QImage AssetImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    if (id.isEmpty() || id.contains(QLatin1String("..")) || id.startsWith(QLatin1Char('/')))
        return {};
    // The suffix names the format: with detection off no image-format plugin is loaded to be
    // asked whether it reads it first (none of them reads the kiosk's PNG pictures).
    QImageReader reader(QStringLiteral(":/Vornex/assets/") + id, QFileInfo(id).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (size)
        *size = image.size();
    if (image.isNull() || (requestedSize.width() <= 0 && requestedSize.height() <= 0))
        return image;
    const Qt::AspectRatioMode mode =
        requestedSize.width() > 0 && requestedSize.height() > 0 ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio;
    const QSize target(requestedSize.width() > 0 ? requestedSize.width() : image.width() * 1000,
                       requestedSize.height() > 0 ? requestedSize.height() : image.height() * 1000);
    return image.scaled(target, mode, Qt::SmoothTransformation);
}
