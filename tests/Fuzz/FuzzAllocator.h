#pragma once

// The program's own operator new and delete: they count the blocks alive (a
// reader that leaks shows up per input) and, when asked, end every block at a
// no-access page so that a read or write past its end faults at once. Freed
// guarded blocks stay unreadable for a while, so a use after free faults too.

#include <cstddef>

namespace Fuzz {
namespace Allocator {

enum class Mode { Heap, GuardPages };

void SetMode(Mode mode);
Mode GetMode();

// Blocks handed out and not yet freed, in either mode.
long long LiveBlocks();
// The largest single request since the last reset.
std::size_t LargestRequest();
void ResetLargestRequest();

} // namespace Allocator
} // namespace Fuzz
