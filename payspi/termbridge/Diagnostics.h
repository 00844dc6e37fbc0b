#pragma once

#include <string>

namespace payspi::diag {

// Plain diagnostic lines on standard output, one writer at a time.
void write(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void line(const std::string &text);
// Frames and replies carry amounts, references and receipts: written only in debug builds.
void payload(const std::string &bytes);

} // namespace payspi::diag
