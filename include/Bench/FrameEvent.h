#pragma once

// The name of the D3DPERF event that marks a frame's own work: the player sets it (D3DApplication/BenchStats.h),
// the benchmark's bare Direct3D programs set it too, and its counting Direct3D layer (tools/bench) measures what
// lies inside. A header of its own, so that the benchmark's programs share the name without linking the player's
// libraries.
#define VELMORA_BENCH_FRAME_EVENT L"Velmora frame"
