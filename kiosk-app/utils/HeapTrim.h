#pragma once

// Hands the heap that a large load freed (a parsed catalogue, say) back to the system. The C
// library keeps freed blocks for reuse and returns little of a fragmented heap by itself; without
// this, one menu load leaves tens of MiB resident for the rest of the run.
namespace heaptrim {
// Does nothing where the C library offers no such call.
void releaseFreed();
} // namespace heaptrim
