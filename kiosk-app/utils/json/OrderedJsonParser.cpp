/*
 * Turns JSON text into an OrderedJson tree in two passes. The first runs Qt's parser for its
 * verdict alone and drops the document; the second walks the same bytes with a single cursor that
 * the reading methods move forward. One character decides which method reads a value, and objects
 * and arrays call back into value() for their children. The reader reports no errors itself, so
 * the check has to come first.
 */
#include "utils/json/OrderedJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cctype>

namespace {
// Reads text the toolkit's reader has already accepted, so only well-formed input reaches it;
// what it adds is the key order, which QJsonObject does not keep.
class OrderedReader {
public:
    // Keeps bare pointers into the text, so the byte array must outlive the reader and stay
    // unchanged.
    explicit OrderedReader(const QByteArray &text)
        : m_p(text.constData())
        , m_end(text.constData() + text.size()) {}

    // Leaves the cursor just past the value; whitespace after it is left to the caller.
    OrderedJson value() {
        skipSpace();
        switch (peek()) {
        case '{':
            return object();
        case '[':
            return array();
        case '"':
            return OrderedJson(string());
        case 't':
            // The first letter already settles which literal this is, so the cursor skips its
            // whole length: 4 for true and null, 5 for false.
            m_p += 4;
            return OrderedJson(true);
        case 'f':
            m_p += 5;
            return OrderedJson(false);
        case 'n':
            m_p += 4;
            return {};
        default:
            return number();
        }
    }

private:
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    OrderedJson object() {
        OrderedJson o = OrderedJson::object();
        ++m_p; // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_p;
            return o;
        }
        for (;;) {
            skipSpace();
            QString key = string();
            skipSpace();
            ++m_p; // ':'
            // A repeated key keeps its first position but takes the last value:
            // {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
            o.insert(key, value());
            skipSpace();
            // Either a comma or the closing brace stands here, and both are consumed; a comma
            // starts the next member.
            if (*m_p++ == '}')
                return o;
        }
    }

    OrderedJson array() {
        OrderedJson a = OrderedJson::array();
        ++m_p; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_p;
            return a;
        }
        for (;;) {
            a.append(value());
            skipSpace();
            if (*m_p++ == ']')
                return a;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return c - 'A' + 10;
    }

    QString string() {
        ++m_p; // '"'
        QString out;
        const char *run = m_p;
        const auto flush = [&] {
            out += QString::fromUtf8(run, m_p - run);
        };
        // Scanning by byte is enough, because no byte of a multi-byte UTF-8 character equals a
        // quote or a backslash. Unescaped stretches are therefore decoded whole, never cut inside
        // a character.
        while (*m_p != '"') {
            if (*m_p != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            const char c = *m_p++;
            switch (c) {
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                char16_t unit = 0;
                // Four hex digits build one UTF-16 unit: 0041 runs through 0, 0, 4 and 4 * 16 + 1
                // = 65, the letter A. A surrogate pair arrives as two escapes whose units end up
                // side by side in the string.
                for (int i = 0; i < 4; ++i)
                    unit = char16_t(unit * 16 + hexDigit(*m_p++));
                out += QChar(unit);
                break;
            }
            default: // '"', '\\', '/'
                out += QLatin1Char(c);
            }
            run = m_p;
        }
        flush();
        ++m_p; // '"'
        return out;
    }

    OrderedJson number() {
        const char *start = m_p;
        // A fraction or exponent makes the number a double even when its value is whole, so 1e3 is
        // read as the double 1000.
        bool whole = true;
        while (m_p < m_end && (std::isdigit(static_cast<unsigned char>(*m_p)) || *m_p == '-' || *m_p == '+' ||
                               *m_p == '.' || *m_p == 'e' || *m_p == 'E')) {
            if (*m_p == '.' || *m_p == 'e' || *m_p == 'E')
                whole = false;
            ++m_p;
        }
        const QByteArray token(start, m_p - start);
        if (whole) {
            bool ok = false;
            const qint64 i = token.toLongLong(&ok);
            // Digits beyond the qint64 range fail the conversion and fall through to a double, as
            // 9223372036854775808 does, being one above the maximum.
            if (ok)
                return OrderedJson(i);
        }
        return OrderedJson(token.toDouble());
    }

    const char *m_p;
    const char *m_end;
};
} // namespace

std::optional<OrderedJson> OrderedJson::parse(const QByteArray &text, QString *error) {
    QJsonParseError status{};
    QJsonDocument::fromJson(text, &status);
    if (status.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("%1 at offset %2").arg(status.errorString()).arg(status.offset);
        return std::nullopt;
    }
    return OrderedReader(text).value();
}
