#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A parsed JSON text kept as one array of nodes over the text itself. A menu of thousands of
// products parses in one pass with a handful of allocations and is freed as a whole, so the
// records read from it are not left spread over the pages a tree of small blocks would use.
// It accepts and refuses what QJsonDocument does, and gives the same values.
class JsonTree {
public:
    enum class Type : std::uint8_t { Null, Bool, Integer, Double, String, Array, Object };
    static constexpr std::uint32_t npos = ~std::uint32_t(0);

    // Parses a whole text; null with `error` set when it is not JSON.
    static std::shared_ptr<const JsonTree> parse(QByteArray text, QString *error);

    [[nodiscard]] static constexpr std::uint32_t root() { return 0; }
    [[nodiscard]] Type type(std::uint32_t i) const { return m_nodes[i].type; }
    // Members of an object, elements of an array.
    [[nodiscard]] std::uint32_t size(std::uint32_t i) const { return m_nodes[i].first; }
    // The first element of an array (npos when empty), and the element after `i`.
    [[nodiscard]] std::uint32_t firstChild(std::uint32_t i) const { return m_nodes[i].first ? i + 1 : npos; }
    [[nodiscard]] std::uint32_t nextSibling(std::uint32_t i) const { return skip(i); }
    // The value of `key` in object `i`, npos when absent; of repeated keys the last counts.
    [[nodiscard]] std::uint32_t find(std::uint32_t object, QStringView key) const;

    [[nodiscard]] bool boolean(std::uint32_t i) const { return m_nodes[i].value.integer != 0; }
    [[nodiscard]] qint64 integer(std::uint32_t i) const { return m_nodes[i].value.integer; }
    // Any number as a double (an integer converted).
    [[nodiscard]] double toDouble(std::uint32_t i) const;
    [[nodiscard]] QString string(std::uint32_t i) const;
    // The value at `i` as Qt's JSON value (for callers that want a QJsonObject).
    [[nodiscard]] QJsonValue toJsonValue(std::uint32_t i) const;

private:
    struct Node {
        Type type = Type::Null;
        bool escaped = false; // a string that holds escapes
        bool ascii = false;   // a string of plain ASCII without escapes
        // String: offset of its bytes in the text; containers: members or elements.
        std::uint32_t first = 0;
        union {
            qint64 integer;
            double real;
            std::uint32_t second; // String: its length; containers: the node after the last descendant
        } value{};
    };
    class Parser;

    [[nodiscard]] std::uint32_t skip(std::uint32_t i) const {
        const Node &n = m_nodes[i];
        return (n.type == Type::Array || n.type == Type::Object) ? n.value.second : i + 1;
    }
    [[nodiscard]] bool keyEquals(std::uint32_t keyNode, QStringView key) const;

    QByteArray m_text;
    std::vector<Node> m_nodes;
};
