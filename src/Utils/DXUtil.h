#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Direct3D 9 helpers of the core services: the gamma ramp, the application
// stopwatch and the hardware cursor. The drawing helpers live in the libraries
// above.
namespace DXUtil {

// Gamma ramp functions: a saved ramp entry (0-65535) and the parameter in,
// the new entry out.
typedef double (*GammaFunction)(double entry, double parameter);
double GammaLinear(double entry, double parameter); // entry x parameter
double GammaPower(double entry, double parameter);  // (entry / 65535)^(1 / parameter) x 65535
// Sets swap chain 0's ramp to the function of the ramp the device had before
// the first call, so repeated calls do not accumulate.
void ApplyGammaFunction(IDirect3DDevice9* device, GammaFunction function, double parameter);
// Gives the device back the ramp it had before the first ApplyGammaFunction;
// nothing when that never ran.
void RestoreGammaRamp(IDirect3DDevice9* device);

// The application stopwatch over the performance counter.
enum TimerCommand { TIMER_START = 1, TIMER_STOP = 2, TIMER_GETAPPTIME = 5 };
// Start and stop return 0, the application time is in seconds; any other
// command gives -1.
float Timer(int command);

// Makes the device's hardware cursor from an icon or cursor. S_OK, the failing
// device HRESULT, or E_FAIL when the icon cannot be read.
HRESULT SetDeviceCursor(IDirect3DDevice9* device, HICON icon);

} // namespace DXUtil
