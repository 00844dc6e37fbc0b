#pragma once

#include <cstddef>

namespace termbridgetest {

// Bytes asked of operator new so far in this process (the executable that links HeapCounter.cpp
// replaces the global operator new and delete to count them).
std::size_t heapRequested();

} // namespace termbridgetest
