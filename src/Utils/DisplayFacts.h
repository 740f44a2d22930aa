// Display facts: for one monitor, the Plug and Play identifier of the adapter
// that drives it and that adapter's dedicated memory, through DirectDraw, WMI
// and the DirectX diagnostic provider. Every probe fails quietly (E_FAIL and a
// size of 0); callers treat 0 as no answer.
#pragma once

#include <windows.h>

#include <string>

class IDisplayDeviceSource;

HRESULT GetAdapterDeviceId(HMONITOR monitor, std::wstring& deviceId);
// Memory sizes are 64-bit: adapters with 4 GiB or more do not fit a 32-bit count.
HRESULT GetAdapterRamWmi(HMONITOR monitor, UINT64* size);
// The same for the display Direct3D names for its adapter ("\\.\DISPLAY1"): no DirectDraw enumeration, which
// builds a driver instance of its own (a fifth of a second under Wine) only to find that name.
HRESULT GetAdapterRamWmi(const char* displayName, UINT64* size);
HRESULT GetAdapterRamDxDiag(HMONITOR monitor, UINT64* size);

// The DeviceID of the first attached, non-mirroring display device named like the DirectDraw driver
// (letter case ignored).
bool FindDisplayDeviceId(const IDisplayDeviceSource& devices, const char* driverName, std::wstring& deviceId);

// Bytes from a diagnostic memory text such as "2048 MB": its leading decimal number of megabytes.
UINT64 ParseDisplayMemoryText(const wchar_t* text);
