#pragma once

// Edge coverage of the readers when they are built with
// -fsanitize-coverage=trace-pc (scripts/fuzz builds them so): inputs that
// reach new edges, or known edges a new number of times, join the corpus.
// In an ordinary build nothing is counted and the fuzzer mutates blindly.

namespace Fuzz {
namespace Coverage {

// Forgets the counts of the last input.
void Clear();
// Folds the counts of the last input into what was seen; true when any is new.
bool Merge();
// How many edges were seen so far.
int EdgesSeen();

} // namespace Coverage
} // namespace Fuzz
