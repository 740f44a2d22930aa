#pragma once

// The process-wide error callback, called after an unexpected failure has been logged: by the crash filters after
// the dump and by the framework after a fatal create or device error. The screensaver application installs its crash
// handling here; null until set. It lives with the crash handling, below the framework, so that neither includes the
// other's headers to reach it.

using ProcessErrorCallback = void (*)();
void SetProcessErrorCallback(ProcessErrorCallback callback);
ProcessErrorCallback GetProcessErrorCallback();
