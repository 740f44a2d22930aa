// The framework's picture of the display hardware: monitors, adapters, their
// devices and the display modes each device can run full screen.
#pragma once

#include <windows.h>
#include <d3d9.h>

constexpr DWORD kMaxMonitors = 9;
constexpr DWORD kMaxAdapters = 10;
constexpr DWORD kMaxDevicesPerAdapter = 5;
constexpr DWORD kMaxModesPerDevice = 150;
constexpr DWORD kMaxCollectedModes = 100;
constexpr DWORD kMaxAdditionalSwapChains = 10;

struct D3DModeInfo {
    DWORD Width;
    DWORD Height;
    D3DFORMAT Format; // back-buffer format
    DWORD dwBehavior; // vertex-processing behaviour that was confirmed
    D3DFORMAT DepthStencilFormat;
};

struct D3DDeviceInfo {
    D3DDEVTYPE DeviceType;
    D3DCAPS9 d3dCaps;
    const char* strDesc;
    bool bCanDoWindowed;
    DWORD dwNumModes;
    D3DModeInfo modes[kMaxModesPerDevice];
    DWORD dwCurrentMode;
    bool bWindowed;
    DWORD dwReserved;
};

struct D3DAdapterInfo {
    // The Direct3D ordinal of this adapter. Adapters without a usable device
    // take no entry, so the table index and the ordinal can differ.
    UINT nOrdinal;
    D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    DWORD dwNumDevices;
    D3DDeviceInfo devices[kMaxDevicesPerAdapter];
    DWORD dwCurrentDevice;
};

struct D3DMonitorInfo {
    char szDeviceString[128];
    char szMonitorString[128];
    HMONITOR hMonitor; // null: no monitor rectangle, the entry is skipped
    RECT rcMonitor;
    int nAdapter; // adapter-table index, or -1
    HWND hWnd;
    DWORD dwRefreshRate;
};
