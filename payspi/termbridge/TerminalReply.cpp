/*
 * Cuts the received byte stream into replies and reads fields out of them. append collects bytes;
 * next can then be called until it returns false, handing out one reply at a time and keeping an
 * incomplete tail for later.
 */
#include "TerminalReply.h"

namespace payspi {

std::string TerminalReply::field(size_t from, size_t to) const {
    if (from >= m_bytes.size() || to <= from)
        return {};
    return m_bytes.substr(from, to - from);
}

std::string TerminalReply::from(size_t offset) const {
    return offset < m_bytes.size() ? m_bytes.substr(offset) : std::string();
}

std::string TerminalReply::logonText() const {
    std::string out;
    for (char c : resultText()) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            out += c;
    }
    return out;
}

void ReplyReader::append(const char *data, size_t size) {
    m_buffer.append(data, size);
}

bool ReplyReader::next(std::string &out) {
    if (m_buffer.empty())
        return false;
    auto takeAll = [&] {
        out.swap(m_buffer);
        m_buffer.clear();
        return true;
    };
    if (m_buffer[0] != '#')
        return takeAll();
    if (m_buffer.size() < 5)
        return false;
    size_t length = 0;
    for (size_t i = 1; i < 5; ++i) {
        const char c = m_buffer[i];
        if (c < '0' || c > '9')
            return takeAll();
        length = length * 10 + size_t(c - '0');
    }
    // The length counts the whole frame, and '#', four digits and the command byte already make 6.
    // Rejecting less also ensures that the erase below removes something; with 0 the buffer would
    // never shrink.
    if (length < 6)
        return takeAll();
    if (m_buffer.size() < length)
        return false;
    out = m_buffer.substr(0, length);
    m_buffer.erase(0, length);
    return true;
}

} // namespace payspi
