/*
 * Writes diagnostics to standard output under one shared mutex, flushing each time so that the
 * text is out before a later crash.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace payspi::diag {
namespace {
std::mutex &outMutex() {
    static std::mutex m;
    return m;
}
} // namespace

void write(const char *format, ...) {
    std::lock_guard lock(outMutex());
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void line(const std::string &text) {
    std::lock_guard lock(outMutex());
    // Written by length, so percent signs and zero bytes in the text go out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void payload([[maybe_unused]] const std::string &bytes) {
#ifndef NDEBUG
    line(bytes);
#endif
}

} // namespace payspi::diag
