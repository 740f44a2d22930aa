#pragma once

// Marks around each drawing pass of a frame (scene opaque, alpha, grass,
// leaves, glow, sun rays, overlay) and around each step of the woodland's
// frame as D3DPERF events, which the benchmark's counting Direct3D layer reads
// to tell the passes' and the steps' calls and time apart. Off unless the
// benchmark turns them on; off, a mark costs one flag test.
#include <windows.h>

#include <d3d9.h>

#include "Bench/FrameEvent.h"

void SetPassMarkersEnabled(bool enabled);
bool ArePassMarkersEnabled();

class CPassMarker {
public:
    // A pass's mark has colour 0; a step of a frame is marked with VELMORA_BENCH_STEP_COLOUR and named as the member
    // that runs it, and passes may open inside it.
    explicit CPassMarker(const wchar_t* name, D3DCOLOR colour = 0) : m_bMarked(ArePassMarkersEnabled())
    {
        if (m_bMarked) D3DPERF_BeginEvent(colour, name);
    }
    ~CPassMarker() { End(); }
    // Ends the pass before the marker goes out of scope.
    void End()
    {
        if (m_bMarked) D3DPERF_EndEvent();
        m_bMarked = false;
    }
    CPassMarker(const CPassMarker&) = delete;
    CPassMarker& operator=(const CPassMarker&) = delete;

private:
    bool m_bMarked;
};
