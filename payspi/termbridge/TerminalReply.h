#pragma once

#include <string>

namespace payspi {

// One reply from the card-terminal client, read at fixed offsets. Every accessor checks the bounds:
// a flag beyond the received bytes counts as not set, a text field is cut at the end.
class TerminalReply {
public:
    explicit TerminalReply(const std::string &bytes)
        : m_bytes(bytes) {}

    [[nodiscard]] const std::string &bytes() const { return m_bytes; }
    [[nodiscard]] bool hasStartFlag() const { return !m_bytes.empty() && m_bytes[0] == '#'; }
    [[nodiscard]] char kind() const { return at(5); }
    [[nodiscard]] char at(size_t offset) const { return offset < m_bytes.size() ? m_bytes[offset] : '\0'; }
    [[nodiscard]] bool flag(size_t offset) const { return at(offset) == '1'; }
    // Bytes [from, to), as far as they were received.
    [[nodiscard]] std::string field(size_t from, size_t to) const;
    [[nodiscard]] std::string from(size_t offset) const;

    // Display 'S'.
    [[nodiscard]] std::string displayText() const { return field(11, 50); }
    [[nodiscard]] bool offersCancelKey() const { return flag(51); }
    [[nodiscard]] bool asksConfirmation() const { return flag(56); }
    // Receipt '3'.
    [[nodiscard]] bool carriesReceipt() const { return at(6) == 'R'; }
    [[nodiscard]] std::string receiptText() const { return from(7); }
    // Results 'G', 'M', 'P' and the last transaction.
    [[nodiscard]] bool succeeded() const { return flag(7); }
    [[nodiscard]] std::string resultText() const { return field(10, 30); }
    // The logon result's text with every white-space character removed.
    [[nodiscard]] std::string logonText() const;

private:
    std::string m_bytes;
};

// Splits the received stream into replies by their length field. Bytes that do not start with a
// well-formed '#' and length are handed out as they are, as one reply.
class ReplyReader {
public:
    static constexpr size_t kMaxBuffered = 1 << 20;

    void append(const char *data, size_t size);
    // True when a whole reply is available; `out` receives it.
    bool next(std::string &out);
    // True when more than the cap is buffered without a whole reply.
    [[nodiscard]] bool overflowed() const { return m_buffer.size() > kMaxBuffered; }
    void clear() { m_buffer.clear(); }

private:
    std::string m_buffer;
};

} // namespace payspi
