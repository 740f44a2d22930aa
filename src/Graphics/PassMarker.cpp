// The switch of the benchmark's pass marks.
#include "Graphics/PassMarker.h"

namespace {

bool g_bPassMarkersEnabled = false;

} // namespace

void SetPassMarkersEnabled(bool enabled)
{
    g_bPassMarkersEnabled = enabled;
}

bool ArePassMarkersEnabled()
{
    return g_bPassMarkersEnabled;
}
