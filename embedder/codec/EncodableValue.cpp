/*
 * Keeps the map as a flat vector of pairs that is searched from the front, so keys need only
 * equality, no hash or order, and lookups and inserts take linear time.
 */
#include "codec/EncodableValue.h"

namespace embedder {

EncodableMap::EncodableMap(std::initializer_list<Entry> entries) {
    for (const auto &e : entries)
        set(e.first, e.second);
}

// Keys match by type as well as value: int32 1 and int64 1 are two entries.
void EncodableMap::set(EncodableValue key, EncodableValue value) {
    for (auto &e : m_entries) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(std::move(key), std::move(value));
}

const EncodableValue *EncodableMap::find(const EncodableValue &key) const {
    for (const auto &e : m_entries) {
        if (e.first == key)
            return &e.second;
    }
    return nullptr;
}

const EncodableValue *EncodableMap::find(const std::string &key) const {
    for (const auto &e : m_entries) {
        if (const auto *s = e.first.as<std::string>(); s && *s == key)
            return &e.second;
    }
    return nullptr;
}

// Order counts: {a, b} and {b, a} differ.
bool operator==(const EncodableMap &a, const EncodableMap &b) {
    return a.m_entries == b.m_entries;
}

} // namespace embedder
