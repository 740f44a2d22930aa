// The audio device at rest while nothing is to be heard for a while (the
// wallpaper's pause): every sound and music ring gives its buffer back, keeping
// what it holds, the device is released, and waking makes them all again as
// they were, so that what was paused goes on where it stopped. Main thread only;
// each holds the device lock throughout (a ring made on a song's opening thread
// meanwhile waits for it).
#pragma once

#include <windows.h>

// Pause the sounds and music first: a buffer that plays is stopped where it is.
void RestSoundDevice();
// Opens the device again for the start's window and remakes every buffer; a failure is logged and leaves the
// device at rest (the sounds stay silent).
HRESULT WakeSoundDevice();
