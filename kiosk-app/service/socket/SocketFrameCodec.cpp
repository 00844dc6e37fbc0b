/*
 * Cuts a received byte stream into lines and turns each into a JSON object or an error text.
 * appendAndDecode() joins the chunk to the bytes left by earlier calls, decodes the finished lines
 * and keeps the rest for the next chunk. A line of bad JSON costs only itself, while one beyond
 * the cap empties the whole buffer.
 */
#include "service/socket/SocketFrameCodec.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

SocketFrameCodec::SocketFrameCodec(qsizetype maxLineBytes)
    : m_maxLine(maxLineBytes) {}

QByteArray SocketFrameCodec::encode(const QByteArray &compactJson) {
    QByteArray out;
    out.reserve(compactJson.size() + 1);
    out.append(compactJson);
    out.append('\n');
    return out;
}

SocketDecodeResult SocketFrameCodec::appendAndDecode(QByteArrayView chunk) {
    SocketDecodeResult result;
    m_buffer.append(chunk.data(), chunk.size());

    qsizetype lineStart = 0;
    // Earlier calls have searched the bytes before this point, so a long line that arrives in many
    // chunks is not rescanned from its start.
    qsizetype searchFrom = m_scanFrom;
    while (true) {
        const qsizetype feed = m_buffer.indexOf('\n', searchFrom);
        if (feed < 0)
            break;
        if (feed - lineStart > m_maxLine) {
            result.overflowed = true;
            break;
        }
        // The line leaves the buffer before it is looked at.
        decodeLine(QByteArrayView(m_buffer).sliced(lineStart, feed - lineStart), result);
        lineStart = feed + 1;
        searchFrom = lineStart;
    }
    // The unfinished tail has the same cap, so input without a line feed can't grow the buffer
    // without end. Messages decoded before the overflow stay in the result.
    if (!result.overflowed && m_buffer.size() - lineStart > m_maxLine)
        result.overflowed = true;
    if (result.overflowed) {
        clear();
        return result;
    }
    m_buffer.remove(0, lineStart);
    m_scanFrom = m_buffer.size();
    return result;
}

void SocketFrameCodec::clear() {
    m_buffer.clear();
    m_scanFrom = 0;
}

void SocketFrameCodec::decodeLine(QByteArrayView raw, SocketDecodeResult &result) {
    // Malformed UTF-8 is replaced (U+FFFD), not rejected; trimming also drops a CR of CR LF.
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty())
        return;
    const QByteArray utf8 = line.toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            result.messages.append(doc.object());
        else
            result.errors.append(QStringLiteral("Socket frame must decode to a JSON object."));
        return;
    }
    // A bare string or number is valid JSON too, just not an object.
    QJsonParseError wrapped{};
    QJsonDocument::fromJson("[" + utf8 + "]", &wrapped);
    if (wrapped.error == QJsonParseError::NoError)
        result.errors.append(QStringLiteral("Socket frame must decode to a JSON object."));
    else
        result.errors.append(error.errorString());
}
