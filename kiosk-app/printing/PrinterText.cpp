#include "printing/PrinterText.h"

#include <QStringEncoder>

namespace {

QString substitute(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case 0x2019:
        case 0x00B4:
            c = u'\'';
            break;
        case 0x00BB:
            c = u'"';
            break;
        case 0x00A0:
            c = u' ';
            break;
        case 0x2022:
            c = u'.';
            break;
        default:
            break;
        }
    }
    return out;
}

bool isControl(char16_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

} // namespace

namespace PrinterText {

// Both write into a buffer sized once: a receipt passes every text through them.
QString clean(const QString &text, bool keepLineFeeds) {
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (!isControl(u)) {
            d[n++] = QChar(u);
        } else if (keepLineFeeds && u == u'\n') {
            d[n++] = QChar(u);
        } else if (keepLineFeeds && u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            continue;
        } else {
            d[n++] = QChar(u' ');
        }
    }
    out.truncate(n);
    return out;
}

QByteArray latin1(const QString &text) {
    const QString s = substitute(text);
    QByteArray out(s.size(), Qt::Uninitialized);
    char *d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i; // one '?' for the whole character
        d[n++] = c.unicode() <= 0xFF ? char(c.unicode()) : '?';
    }
    out.truncate(n);
    return out;
}

QByteArray gbk(const QString &text) {
    const QString s = substitute(text);
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    QByteArray whole = encoder.encode(s);
    // 0x80 (the code page's euro) is no GBK lead byte; a printer in Kanji mode would swallow
    // the byte after it, so such characters take the careful path too.
    if (!encoder.hasError() && !whole.contains('\x80'))
        return whole;
    // Some character is missing from the table: encode one character at a time.
    QByteArray out;
    out.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            len = 2;
        QStringEncoder one("GBK", QStringConverter::Flag::Stateless);
        const QByteArray bytes = one.encode(QStringView(s).mid(i, len));
        const bool pair = bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81;
        out.append(one.hasError() || !pair ? QByteArray("?") : bytes);
        i += len - 1;
    }
    return out;
}

} // namespace PrinterText
