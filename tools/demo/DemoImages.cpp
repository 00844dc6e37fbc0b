/*
 * Draws a product's picture as SVG text without loading any file. The category id fixes the
 * colours, so products of one category look alike, and the name is wrapped, escaped and centred on
 * the plate.
 */
#include "DemoImages.h"

#include <QColor>
#include <QCryptographicHash>
#include <QStringList>

namespace {

// The ampersand goes first, otherwise the one in "&lt;" would itself be escaped.
QString escaped(QString text) {
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

// Up to three lines of at most 14 characters.
QStringList wrapped(const QString &name) {
    // "Chicken Fried Rice" gives "Chicken Fried" (13 characters) and "Rice". A single word longer
    // than 14 keeps a line of its own uncut, and lines past the third are dropped.
    QStringList lines;
    QString line;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > 14) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines.mid(0, 3);
}

} // namespace

namespace DemoImages {

QByteArray productSvg(const QJsonObject &product) {
    const QString category = product.value(QLatin1String("categoryId")).toString();
    const QByteArray digest = QCryptographicHash::hash(category.toUtf8(), QCryptographicHash::Md5);
    // The unsigned cast keeps the hue from going negative where char is signed; byte 128 gives
    // 180, and 255 gives 358, still below 360.
    const int hue = (static_cast<unsigned char>(digest[0]) * 360) / 256;
    const QString name = product.value(QLatin1String("name")).toString();
    QString svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\" viewBox=\"0 0 400 300\">"
            "<rect width=\"400\" height=\"300\" fill=\"%1\"/>"
            "<circle cx=\"200\" cy=\"150\" r=\"118\" fill=\"#ffffff\" stroke=\"%2\" stroke-width=\"6\"/>"
            "<circle cx=\"200\" cy=\"150\" r=\"92\" fill=\"%3\"/>")
            .arg(QColor::fromHsl(hue, 115, 224).name(), QColor::fromHsl(hue, 102, 153).name(),
                 QColor::fromHsl(hue, 153, 178).name());
    const QStringList lines = wrapped(name);
    // Centres the block on y 150 with 28 between lines: three lines sit at 122, 150 and 178.
    const int top = 150 - (int(lines.size()) - 1) * 14;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        svg += QStringLiteral("<text x=\"200\" y=\"%1\" font-family=\"sans-serif\" font-size=\"24\" "
                              "font-weight=\"bold\" fill=\"#2b2b2b\" text-anchor=\"middle\" "
                              "dominant-baseline=\"middle\">%2</text>")
                   .arg(top + int(i) * 28)
                   .arg(escaped(lines[i]));
    }
    svg += QStringLiteral("</svg>");
    return svg.toUtf8();
}

} // namespace DemoImages
