// The caps the values file's reader puts on a values file (VALUES.TXT or one beside the player): a damaged or hostile
// file is refused, or its names cut, with a log line instead of loading for seconds.
#pragma once

#include <cstddef>

// Ours holds a few kilobytes; the tree's lookups are linear per branch, so a file of many thousand names would load
// for seconds.
constexpr std::size_t kMaxValuesFileBytes = 1 << 20;
// Names deeper than this are refused: the values file nests a few levels.
constexpr std::size_t kMaxTuningNameParts = 32;
