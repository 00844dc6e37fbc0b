#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// The kiosk's own pictures, "image://assets/<path under assets/>", read from the resources.
// Qt Quick's own file loader, and a reader left to detect the format, load every image-format
// plugin at the first picture; this reader takes the format from the suffix and loads none.
class AssetImageProvider : public QQuickImageProvider {
public:
    static constexpr const char *kId = "assets";

    AssetImageProvider();
    // The engine owns the provider it is given.
    static void install(QQmlEngine &engine);

    // Null for a path outside the pictures; scaled when a size is asked for (one side zero
    // keeps the aspect ratio).
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
