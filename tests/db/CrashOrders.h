#pragma once

// What the crash writer commits: order n carries linesFor(n) lines, so a reader can tell a whole
// order from a half-written one.
namespace crashorders {
inline int linesFor(int n) {
    return n % 4 + 1;
}
inline int lineNumber(int order, int line) {
    return order * 10 + line;
}
} // namespace crashorders
