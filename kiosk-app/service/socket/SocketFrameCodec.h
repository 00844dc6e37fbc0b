#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QStringList>

// What one received chunk completed: the messages in order of arrival, the lines that could not
// be read, and whether the unfinished line outgrew the cap (the buffer is then dropped).
struct SocketDecodeResult {
    QList<QJsonObject> messages;
    QStringList errors;
    bool overflowed = false;
};

// Line framing of the station link: one compact JSON object per line, ended by "\n". The buffer
// holds raw bytes, so a UTF-8 character split across two reads is only decoded once whole.
class SocketFrameCodec {
public:
    static constexpr qsizetype kDefaultMaxLine = 1024 * 1024;

    explicit SocketFrameCodec(qsizetype maxLineBytes = kDefaultMaxLine);

    // The compact JSON text (already in wire key order) followed by the line feed.
    [[nodiscard]] static QByteArray encode(const QByteArray &compactJson);

    SocketDecodeResult appendAndDecode(QByteArrayView chunk);

    // Forgets a half line, so it never joins the first line of the next connection.
    void clear();

    [[nodiscard]] qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    static void decodeLine(QByteArrayView raw, SocketDecodeResult &result);

    qsizetype m_maxLine;
    QByteArray m_buffer;
    qsizetype m_scanFrom = 0; // bytes of m_buffer already known to hold no line feed
};
