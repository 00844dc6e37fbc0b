#pragma once

#include <QByteArray>
#include <QJsonObject>

// Product pictures drawn from the product itself: a plate in its category's colour with the
// product's name, so every product has a picture without any image file.
namespace DemoImages {
[[nodiscard]] QByteArray productSvg(const QJsonObject &product);
}
