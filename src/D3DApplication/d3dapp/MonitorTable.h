// The monitor table as a function over the display-device seam, apart from the class: the monitors attached to the
// desktop, their rectangles and refresh rates, and the adapter-table entry each belongs to.
#pragma once

#include "D3DApplication/d3dapp/D3DAppTables.h"

#include <windows.h>

class IDisplayDeviceSource;

// Fills the table with the display devices attached to the desktop (mirroring drivers skipped), at most kMaxMonitors,
// and logs each. Returns the number of entries.
DWORD BuildMonitorTable(const IDisplayDeviceSource& devices, const D3DAdapterInfo* adapters, DWORD numAdapters,
        D3DMonitorInfo (&monitors)[kMaxMonitors]);

// The index of the first monitor of that adapter-table entry; -1 when none.
int FindMonitorInTable(const D3DMonitorInfo* monitors, DWORD numMonitors, DWORD adapter);
