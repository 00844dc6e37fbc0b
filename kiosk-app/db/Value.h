#pragma once

#include <optional>
#include <utility>

// One column entry of a value set: absent (the write leaves the column alone), present with a
// value, or present and NULL. Only present entries take part in an insert or update.
template<typename T>
class Value {
public:
    Value() = default;
    Value(T value) // NOLINT(google-explicit-constructor): a plain value is the common case
        : m_present(true)
        , m_value(std::move(value)) {}

    static Value absent() { return {}; }
    static Value null() {
        Value v;
        v.m_present = true;
        return v;
    }
    // Present; NULL when the optional is empty.
    static Value ofNullable(std::optional<T> value) {
        Value v;
        v.m_present = true;
        v.m_value = std::move(value);
        return v;
    }
    // Present when the optional holds a value, absent otherwise.
    static Value ifPresent(std::optional<T> value) { return value ? Value(std::move(*value)) : Value(); }

    [[nodiscard]] bool present() const { return m_present; }
    [[nodiscard]] bool isNull() const { return m_present && !m_value; }
    [[nodiscard]] const std::optional<T> &value() const { return m_value; }

    bool operator==(const Value &) const = default;

private:
    bool m_present = false;
    std::optional<T> m_value;
};
