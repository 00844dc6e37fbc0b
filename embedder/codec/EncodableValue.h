#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace embedder {

class EncodableValue;
class EncodableMap;
using EncodableList = std::vector<EncodableValue>;

// A map that keeps its keys in insertion order; setting an existing key replaces its value in place.
class EncodableMap {
public:
    using Entry = std::pair<EncodableValue, EncodableValue>;

    EncodableMap() = default;
    EncodableMap(std::initializer_list<Entry> entries);

    void set(EncodableValue key, EncodableValue value);
    [[nodiscard]] const EncodableValue *find(const EncodableValue &key) const;
    [[nodiscard]] const EncodableValue *find(const std::string &key) const;
    [[nodiscard]] const EncodableValue *find(const char *key) const { return find(std::string(key)); }
    // Defined below EncodableValue: clang instantiates inline bodies here, where Entry is incomplete.
    [[nodiscard]] size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const;
    [[nodiscard]] std::vector<Entry>::const_iterator end() const;

    friend bool operator==(const EncodableMap &a, const EncodableMap &b);

private:
    std::vector<Entry> m_entries;
};

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                      std::vector<double>, EncodableList, EncodableMap>;

// One value that crosses a channel: null, bool, 32/64-bit integer, double, string, typed lists,
// a list of values or a map of values.
class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    EncodableValue() = default;
    EncodableValue(const char *text)
        : EncodableVariant(std::string(text)) {}

    [[nodiscard]] bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    template<typename T>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<T>(*this);
    }
    template<typename T>
    [[nodiscard]] const T *as() const {
        return std::get_if<T>(this);
    }

    friend bool operator==(const EncodableValue &a, const EncodableValue &b) {
        return static_cast<const EncodableVariant &>(a) == static_cast<const EncodableVariant &>(b);
    }
};

inline size_t EncodableMap::size() const {
    return m_entries.size();
}
inline bool EncodableMap::empty() const {
    return m_entries.empty();
}
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::begin() const {
    return m_entries.begin();
}
inline std::vector<EncodableMap::Entry>::const_iterator EncodableMap::end() const {
    return m_entries.end();
}

} // namespace embedder
