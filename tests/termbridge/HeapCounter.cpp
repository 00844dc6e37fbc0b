#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace termbridgetest {
namespace {
std::atomic<std::size_t> g_requested{0};
} // namespace

std::size_t heapRequested() {
    return g_requested;
}

} // namespace termbridgetest

// In a file of their own, so that no caller sees them inlined.
void *operator new(std::size_t size) {
    termbridgetest::g_requested += size;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept {
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
