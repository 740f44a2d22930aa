#pragma once

// The name of the D3DPERF event that marks a frame's own work: the player sets it (D3DApplication/BenchStats.h),
// the benchmark's bare Direct3D programs set it too, and its counting Direct3D layer (tools/bench) measures what
// lies inside. A header of its own, so that the benchmark's programs share the name without linking the player's
// libraries.
#define VELMORA_BENCH_FRAME_EVENT L"Velmora frame"

// The colour of the D3DPERF events that mark the steps of a frame (the woodland's frame steps, named as their
// members), where a drawing pass's events have colour 0: the layer sums a step's own time and the platform's apart
// from the passes', so a change in a frame's cost names its step. The colour, not a prefix of the name, tells them
// apart, so that marking a step makes no string.
#define VELMORA_BENCH_STEP_COLOUR 0x5E7E5000u
