#pragma once

// The player's hooks for scripts/bench, off unless the environment variable
// VELMORA_BENCH asks for them: the frame's own work marked with a
// D3DPERF event that the benchmark's counting Direct3D layer measures, and the
// render-state cache's redundancy test bypassed for the comparison run, the
// glow pass left out for the run that shows its share of the frame, and the
// camera held on the glow objects so that the glow pass draws in every frame.
// When off each hook costs one test of a flag read once.
#include "Bench/FrameEvent.h"

#include <windows.h>

#include <d3d9.h>

struct BenchSwitches {
    bool markFrames = false;
    bool passRedundantStates = false;
    bool skipGlow = false;
    bool aimAtGlow = false;
};

// "1" (or any other text) marks frames; of its comma-separated words "nocache"
// also passes repeated state sets to the device, "noglow" leaves the glow pass
// out and "glowview" holds the camera on the glow objects; unset, empty or "0"
// leaves everything off.
BenchSwitches ParseBenchSwitches(const char* value);

// The switches of this process, read from the environment on first use.
const BenchSwitches& GetBenchSwitches();

// Marks the frame's own work (scene update and submission) for its lifetime.
class BenchFrameSpan {
public:
    BenchFrameSpan() : m_bMarked(GetBenchSwitches().markFrames)
    {
        if (m_bMarked) D3DPERF_BeginEvent(0, VELMORA_BENCH_FRAME_EVENT);
    }
    ~BenchFrameSpan()
    {
        if (m_bMarked) D3DPERF_EndEvent();
    }
    BenchFrameSpan(const BenchFrameSpan&) = delete;
    BenchFrameSpan& operator=(const BenchFrameSpan&) = delete;

private:
    bool m_bMarked;
};
