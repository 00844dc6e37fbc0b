/*
 * Collects test cases before main starts and runs them one after another. Each TEST_CASE leaves a
 * static Register whose constructor adds the body to the list in cases(); a test's main then calls
 * runAll, which walks that list. The check macros report through fail, which raises the count in
 * failures(), and runAll judges a case by whether that count moved. The list and the count have no
 * lock, so registering and checking belong on one thread.
 */
#pragma once

// A small test runner for the plain C++ tests (they also run in the sanitizer builds, without Qt).
// Each case runs in order; a failed check records a message and the case goes on. The run ends
// with "N passed, N failed" and a non-zero exit status when anything failed.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace minitest {

struct Case {
    std::string name;
    std::function<void()> body;
};

// A local static is built on first use, so a Register can add its case during static
// initialisation whatever order the source files are initialised in.
inline std::vector<Case> &cases() {
    static std::vector<Case> c;
    return c;
}

inline int &failures() {
    static int f = 0;
    return f;
}

struct Register {
    Register(const char *name, std::function<void()> body) { cases().push_back({name, std::move(body)}); }
};

inline void fail(const char *file, int line, const std::string &what) {
    ++failures();
    std::fprintf(stderr, "  FAIL %s:%d: %s\n", file, line, what.c_str());
}

// Strings are quoted so that empty ones and trailing spaces show in a failure message; types other
// than string and bool need an operator<<.
template<typename T>
std::string show(const T &v) {
    std::ostringstream s;
    if constexpr (std::is_same_v<T, std::string>)
        s << '"' << v << '"';
    else if constexpr (std::is_same_v<T, bool>)
        s << (v ? "true" : "false");
    else
        s << v;
    return s.str();
}

inline int runAll() {
    int passed = 0, failed = 0;
    for (const auto &c : cases()) {
        const int before = failures();
        std::fprintf(stderr, "RUN  %s\n", c.name.c_str());
        try {
            c.body();
        } catch (const std::exception &e) {
            fail(__FILE__, __LINE__, std::string("threw: ") + e.what());
        }
        // Three failed checks in one body raise failures() by 3 but failed by 1.
        if (failures() == before)
            ++passed;
        else
            ++failed;
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace minitest

// The extra level lets __LINE__ expand before pasting; without it the name would be
// mt_case___LINE__ for every case.
#define MT_CONCAT2(a, b) a##b
#define MT_CONCAT(a, b) MT_CONCAT2(a, b)
// The macro ends on an open function signature, so the braces written after it become the body.
#define TEST_CASE(name)                                                                                      \
    static void MT_CONCAT(mt_case_, __LINE__)();                                                             \
    static minitest::Register MT_CONCAT(mt_reg_, __LINE__)(name, &MT_CONCAT(mt_case_, __LINE__));            \
    static void MT_CONCAT(mt_case_, __LINE__)()

#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            minitest::fail(__FILE__, __LINE__, "CHECK(" #cond ")");                                          \
    } while (0)

// Binding the operands to references evaluates each once, though both the comparison and the
// message use them.
#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto &mt_a = (actual);                                                                         \
        const auto &mt_e = (expected);                                                                       \
        if (!(mt_a == mt_e))                                                                                 \
            minitest::fail(__FILE__, __LINE__,                                                               \
                           std::string(#actual " == " #expected ": got ") + minitest::show(mt_a) +           \
                               ", want " + minitest::show(mt_e));                                            \
    } while (0)

// For table rows: names the row in the message.
#define CHECK_ROW(row, cond)                                                                                 \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            minitest::fail(__FILE__, __LINE__, std::string("[") + (row) + "] " #cond);                       \
    } while (0)
