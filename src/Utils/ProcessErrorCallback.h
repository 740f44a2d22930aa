#pragma once

// The process-wide error callback, called after an unexpected failure has been logged: by the crash filters after
// the dump and by the framework after a fatal create or device error. The screensaver application installs its report
// and restart here, the module its log file; null until set. It lives with the crash filters, below the framework
// and the module, so that each reaches it without the other's headers.

using ProcessErrorCallback = void (*)();
void SetProcessErrorCallback(ProcessErrorCallback callback);
ProcessErrorCallback GetProcessErrorCallback();
