#pragma once

// Builders of the replies a card-terminal client sends, for the fakes and the tests.

#include <string>

namespace termbridgetest {

inline std::string framed(std::string body) {
    // body starts at the command letter
    std::string f = "#0000" + body;
    const std::string n = std::to_string(f.size());
    f.replace(5 - n.size(), n.size(), n);
    return f;
}

inline std::string pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// Display 'S': text at [11,50), cancel-key flag at [51], confirmation flag at [56].
inline std::string display(const std::string &text, bool cancelKey = false, bool confirm = false) {
    std::string body = "S00000";
    body += pad(text, 39);
    body += ' ';
    body += cancelKey ? '1' : '0';
    body += "    ";
    body += confirm ? '1' : '0';
    return framed(body);
}

// Receipt '3': [6] 'R' carries the text from [7] on.
inline std::string receipt(const std::string &text, char marker = 'R') {
    return framed(std::string("3") + marker + text);
}

// Results 'G', 'M', 'P': [7] '1' on success, the text at [10,30).
inline std::string result(char kind, bool ok, const std::string &text) {
    return framed(std::string(1, kind) + "0" + (ok ? "1" : "0") + "00" + pad(text, 20));
}

} // namespace termbridgetest
