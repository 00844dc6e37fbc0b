#include "printing/PrinterText.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <optional>

namespace {

char16_t substitute(char16_t u) {
    switch (u) {
    case 0x2019:
    case 0x00B4:
        return u'\'';
    case 0x00BB:
        return u'"';
    case 0x00A0:
        return u' ';
    case 0x2022:
        return u'.';
    default:
        return u;
    }
}

bool isControl(char16_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

enum class Clean { none, spaces, keepLineFeeds };

// One pass for cleaning, substitution and Latin-1, into a buffer grown once: every text of a
// receipt goes through here.
void appendLatin1(QByteArray &out, QStringView s, Clean clean) {
    const qsizetype start = out.size();
    out.resize(start + s.size());
    char *d = out.data() + start;
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t u = s[i].unicode();
        if (u >= 0x20 && u < 0x7F) { // printable ASCII, most of any receipt, needs nothing
            d[n++] = char(u);
            continue;
        }
        if (clean != Clean::none && isControl(u)) {
            if (clean == Clean::keepLineFeeds && u == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                continue;
            if (clean == Clean::spaces || u != u'\n')
                u = u' ';
        }
        u = substitute(u);
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i; // one '?' for the whole character
        d[n++] = u <= 0xFF ? char(u) : '?';
    }
    out.truncate(start + n);
}

// Opening the converter costs more than encoding a name, so each thread keeps one. Its error
// count never goes back to zero, so one that has met a missing character is opened afresh.
QStringEncoder &gbkEncoder() {
    thread_local std::optional<QStringEncoder> encoder;
    if (!encoder || encoder->hasError())
        encoder.emplace("GBK", QStringConverter::Flag::Stateless);
    else
        encoder->resetState();
    return *encoder;
}

// Returns false, leaving `out` as it was, when a character is missing from the table.
bool appendWholeGbk(QByteArray &out, QStringView s) {
    QStringEncoder &encoder = gbkEncoder();
    const qsizetype start = out.size();
    out.resize(start + encoder.requiredSpace(s.size()));
    char *end = encoder.appendToBuffer(out.data() + start, s);
    out.truncate(end - out.constData());
    // 0x80 (the code page's euro) is no GBK lead byte; a printer in Kanji mode would swallow
    // the byte after it, so such characters take the careful path too.
    if (!encoder.hasError() && !QByteArrayView(out).sliced(start).contains('\x80'))
        return true;
    out.truncate(start);
    return false;
}

void appendGbkCharByChar(QByteArray &out, QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            len = 2;
        QStringEncoder &one = gbkEncoder();
        const QByteArray bytes = one.encode(s.sliced(i, len));
        const bool pair = bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0x81;
        out.append(one.hasError() || !pair ? QByteArray("?") : bytes);
        i += len - 1;
    }
}

} // namespace

namespace PrinterText {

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
    QByteArray out;
    appendLatin1(out, text, Clean::none);
    return out;
}

QByteArray gbk(const QString &text) {
    QByteArray out;
    appendGbk(out, text);
    return out;
}

void appendCleanLatin1(QByteArray &out, QStringView text, bool keepLineFeeds) {
    appendLatin1(out, text, keepLineFeeds ? Clean::keepLineFeeds : Clean::spaces);
}

void appendGbk(QByteArray &out, QStringView text) {
    QVarLengthArray<char16_t, 128> s(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        s[i] = substitute(text[i].unicode());
    const QStringView substituted(s.data(), s.size());
    if (!appendWholeGbk(out, substituted))
        appendGbkCharByChar(out, substituted);
}

} // namespace PrinterText
