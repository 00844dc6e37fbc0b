/*
 * Parses JSON text in one pass into a flat vector of nodes and reads values back from it. Nodes
 * stand in text order: a container comes before its contents, and an object member is a name node
 * followed by its value. A container keeps its item count in first and the index just past its
 * last descendant in second, which lets lookups step over subtrees. A string keeps only the offset
 * and length of its raw bytes, so the tree must hold the text. The parser checks UTF-8 and
 * escapes, and string() relies on that when it decodes later.
 */
#include "utils/json/JsonTree.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <string>

namespace {
// As deep as QJsonDocument goes.
constexpr int kMaxDepth = 1024;
// 2^63: the first double above the range of qint64.
constexpr double kInt64Limit = 9223372036854775808.0;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at `p` (lead byte >= 0x80), 0 when it is not: no
// overlong forms, no surrogates, nothing above U+10FFFF.
int utf8Sequence(const unsigned char *p, const unsigned char *end) {
    // Take E2 82 AC: the lead byte gives 2, then 2 * 64 + 2 = 130 and 130 * 64 + 44 = 8364, which
    // is U+20AC. That is at least 0x800, so three bytes were needed and 3 is returned.
    const unsigned char c = p[0];
    int length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // E0 80 AF passes the byte tests but gives 0x2F, below the least value for three bytes, so it
    // is refused as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Four hex digits at `p` as one UTF-16 unit, or -1.
int hexUnit(const char *p) {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        unit = unit * 16 + h;
    }
    return unit;
}
} // namespace

// A recursive descent parser: the method for an item starts with m_p on its first character,
// leaves m_p just after it and appends its nodes. A false return means that m_error is set and
// parsing must stop, with the nodes left unfinished.
class JsonTree::Parser {
public:
    Parser(const QByteArray &text, std::vector<Node> &nodes)
        : m_base(text.constData())
        , m_p(text.constData())
        , m_end(text.constData() + text.size())
        , m_nodes(nodes) {}

    bool document() {
        // A byte-order mark before the text is allowed, as QJsonDocument allows it.
        if (m_end - m_p >= 3 && static_cast<unsigned char>(m_p[0]) == 0xEF &&
            static_cast<unsigned char>(m_p[1]) == 0xBB && static_cast<unsigned char>(m_p[2]) == 0xBF)
            m_p += 3;
        skipSpace();
        if (m_p >= m_end)
            return fail("the text is empty");
        if (*m_p != '{' && *m_p != '[')
            return fail("the text is not an object or an array");
        if (!value())
            return false;
        skipSpace();
        if (m_p < m_end)
            return fail("text after the end of the document");
        return true;
    }

    [[nodiscard]] QString error() const { return m_error; }

private:
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool fail(const char *what) {
        m_error = QString::fromLatin1(what) + QStringLiteral(" at offset %1").arg(m_p - m_base);
        return false;
    }

    // Callers keep the index and not a reference, because a later push_back may move the nodes.
    std::uint32_t push(Type type) {
        m_nodes.push_back(Node{});
        m_nodes.back().type = type;
        return std::uint32_t(m_nodes.size() - 1);
    }

    bool value() {
        if (m_p >= m_end)
            return fail("the text ends inside a value");
        switch (*m_p) {
        case '{':
            return container(Type::Object, '}');
        case '[':
            return container(Type::Array, ']');
        case '"':
            return string();
        case 't':
            return literal("true", Type::Bool, 1);
        case 'f':
            return literal("false", Type::Bool, 0);
        case 'n':
            return literal("null", Type::Null, 0);
        default:
            // Anything else is read as a number, as QJsonDocument reads it (".5" is one).
            return number();
        }
    }

    bool literal(const char *word, Type type, qint64 v) {
        const qsizetype n = qsizetype(std::char_traits<char>::length(word));
        // The length is tested first so the comparison stays inside the text. Only the prefix is
        // matched: in "truex" the x is left for the container, which refuses it.
        if (m_end - m_p < n || std::char_traits<char>::compare(m_p, word, size_t(n)) != 0)
            return fail("not a value");
        m_p += n;
        m_nodes[push(type)].value.integer = v;
        return true;
    }

    bool container(Type type, char close) {
        // value() and container() call each other, so this limit also bounds the stack they use.
        // 1024 levels pass and the next one fails.
        if (++m_depth > kMaxDepth)
            return fail("the document is nested too deeply");
        const std::uint32_t self = push(type);
        ++m_p;
        skipSpace();
        std::uint32_t count = 0;
        // An immediate close is accepted only before the first item, so "[]" passes, while "[1,]"
        // goes on to value() and fails at the bracket.
        if (m_p < m_end && *m_p == close) {
            ++m_p;
        } else {
            for (;;) {
                skipSpace();
                if (type == Type::Object) {
                    if (m_p >= m_end || *m_p != '"')
                        return fail("expected a member name");
                    if (!string())
                        return false;
                    skipSpace();
                    if (m_p >= m_end || *m_p != ':')
                        return fail("expected ':' after a member name");
                    ++m_p;
                    skipSpace();
                }
                if (!value())
                    return false;
                ++count;
                skipSpace();
                if (m_p < m_end && *m_p == ',') {
                    ++m_p;
                    continue;
                }
                if (m_p < m_end && *m_p == close) {
                    ++m_p;
                    break;
                }
                return fail(type == Type::Object ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
        // Filled in last, when the contents are known. For {"a":[1,2],"b":3} the nodes are object,
        // "a", array, 1, 2, "b", 3: the array at index 2 gets count 2 and end 5, the object count
        // 2 and end 7.
        m_nodes[self].first = count;
        m_nodes[self].value.second = std::uint32_t(m_nodes.size());
        --m_depth;
        return true;
    }

    bool string() {
        const char *begin = ++m_p;
        bool escaped = false;
        bool ascii = true;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                escaped = true;
                if (m_end - m_p < 2)
                    return fail("the text ends inside a string");
                const char e = m_p[1];
                if (e == 'u') {
                    // The whole escape takes 6 bytes, so that is tested before hexUnit() reads its
                    // four digits.
                    if (m_end - m_p < 6 || hexUnit(m_p + 2) < 0)
                        return fail("a bad \\u escape");
                    m_p += 6;
                    continue;
                }
                // Any other escaped byte stands for itself as a Latin-1 character, as
                // QJsonDocument reads it.
                m_p += 2;
                // Stepping over both bytes keeps an escaped quote from ending the string.
                continue;
            }
            // Raw control characters pass, as QJsonDocument lets them.
            if (c >= 0x80) {
                const int n = utf8Sequence(reinterpret_cast<const unsigned char *>(m_p),
                                           reinterpret_cast<const unsigned char *>(m_end));
                if (n == 0)
                    return fail("a string that is not UTF-8");
                ascii = false;
                m_p += n;
                continue;
            }
            ++m_p;
        }
        if (m_p >= m_end)
            return fail("the text ends inside a string");
        const std::uint32_t self = push(Type::String);
        m_nodes[self].escaped = escaped;
        // Set only when the raw bytes already are the text, so keyEquals() can compare them one by
        // one without decoding.
        m_nodes[self].ascii = ascii && !escaped;
        m_nodes[self].first = std::uint32_t(begin - m_base);
        m_nodes[self].value.second = std::uint32_t(m_p - begin);
        ++m_p;
        return true;
    }

    // The same syntax and conversion as QJsonDocument: an integer literal that fits keeps all
    // 64 bits, anything else goes through Qt's own double conversion.
    bool number() {
        const char *begin = m_p;
        bool isInt = true;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            while (m_p < m_end && isDigit(*m_p)) {
                isInt = false;
                ++m_p;
            }
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            isInt = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '-' || *m_p == '+'))
                ++m_p;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (isInt) {
            qint64 v = 0;
            const auto [ptr, ec] = std::from_chars(begin, m_p, v);
            // Both tests matter. A literal beyond 64 bits sets ec, and for "5." from_chars stops
            // before the point, so ptr differs from m_p. Either way the double conversion below
            // decides.
            if (ec == std::errc() && ptr == m_p) {
                m_nodes[push(Type::Integer)].value.integer = v;
                return true;
            }
        }
        bool ok = false;
        const double d = QByteArray::fromRawData(begin, m_p - begin).toDouble(&ok);
        if (!ok)
            return fail("not a number");
        // A whole double inside the range of qint64 is kept as an integer, as QJsonDocument does.
        if (std::trunc(d) == d && d >= -kInt64Limit && d < kInt64Limit) {
            m_nodes[push(Type::Integer)].value.integer = static_cast<qint64>(d);
            return true;
        }
        m_nodes[push(Type::Double)].value.real = d;
        return true;
    }

    const char *m_base;
    const char *m_p;
    const char *m_end;
    std::vector<Node> &m_nodes;
    int m_depth = 0;
    QString m_error;
};

std::shared_ptr<const JsonTree> JsonTree::parse(QByteArray text, QString *error) {
    // Offsets, lengths and node indices are 32-bit. Each node takes at least one byte of text, so
    // a text shorter than npos keeps them all below npos, which stays free to mean "not found".
    if (text.size() >= qsizetype(npos)) {
        if (error)
            *error = QStringLiteral("the text is too large");
        return nullptr;
    }
    auto tree = std::make_shared<JsonTree>();
    // The text moves into the tree before the parser is made, because the parser points into it
    // and the nodes hold offsets into it.
    tree->m_text = std::move(text);
    // About one node for every twelve bytes of a typical document.
    tree->m_nodes.reserve(size_t(tree->m_text.size() / 12 + 8));
    Parser parser(tree->m_text, tree->m_nodes);
    if (!parser.document()) {
        if (error)
            *error = parser.error();
        return nullptr;
    }
    return tree;
}

// Walks all members without stopping at a match, so the last duplicate wins: {"a":1,"a":2} gives
// the node of 2. That agrees with toJsonValue(), where a later insert replaces the earlier value.
std::uint32_t JsonTree::find(std::uint32_t object, QStringView key) const {
    std::uint32_t found = npos;
    std::uint32_t at = object + 1;
    for (std::uint32_t k = 0; k < m_nodes[object].first; ++k) {
        const std::uint32_t value = at + 1;
        if (keyEquals(at, key))
            found = value;
        at = skip(value);
    }
    return found;
}

bool JsonTree::keyEquals(std::uint32_t keyNode, QStringView key) const {
    const Node &n = m_nodes[keyNode];
    if (!n.ascii)
        return string(keyNode) == key;
    const qsizetype length = n.value.second;
    if (length != key.size())
        return false;
    const char *s = m_text.constData() + n.first;
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(s[i]) != key[i].unicode())
            return false;
    }
    return true;
}

double JsonTree::toDouble(std::uint32_t i) const {
    const Node &n = m_nodes[i];
    return n.type == Type::Integer ? double(n.value.integer) : n.value.real;
}

QString JsonTree::string(std::uint32_t i) const {
    const Node &n = m_nodes[i];
    const char *s = m_text.constData() + n.first;
    const char *end = s + n.value.second;
    if (n.ascii)
        return QString::fromLatin1(s, end - s);
    if (!n.escaped)
        return QString::fromUtf8(s, end - s);
    QString out;
    out.reserve(end - s);
    while (s < end) {
        const char *run = s;
        while (s < end && *s != '\\')
            ++s;
        if (s > run)
            out += QString::fromUtf8(run, s - run);
        if (s >= end)
            break;
        const char e = s[1];
        s += 2;
        switch (e) {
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
        case 'u':
            out += QChar(char16_t(hexUnit(s)));
            s += 4;
            break;
        default: // '"', '\\', '/' and any other escaped byte
            out += QLatin1Char(e);
            break;
        }
    }
    return out;
}

// Copies the subtree into Qt's types; the recursion goes no deeper than the nesting the parser
// allowed.
QJsonValue JsonTree::toJsonValue(std::uint32_t i) const {
    switch (m_nodes[i].type) {
    case Type::Null:
        return QJsonValue(QJsonValue::Null);
    case Type::Bool:
        return QJsonValue(boolean(i));
    case Type::Integer:
        return QJsonValue(integer(i));
    case Type::Double:
        return QJsonValue(m_nodes[i].value.real);
    case Type::String:
        return QJsonValue(string(i));
    case Type::Array: {
        QJsonArray a;
        for (std::uint32_t c = firstChild(i); c != npos && c < m_nodes[i].value.second; c = skip(c))
            a.append(toJsonValue(c));
        return a;
    }
    case Type::Object: {
        QJsonObject o;
        std::uint32_t at = i + 1;
        // The count is of members, not nodes: the name is at this index, its value one further,
        // and skipping the value leads to the next name.
        for (std::uint32_t k = 0; k < m_nodes[i].first; ++k) {
            o.insert(string(at), toJsonValue(at + 1));
            at = skip(at + 1);
        }
        return o;
    }
    }
    return {};
}
