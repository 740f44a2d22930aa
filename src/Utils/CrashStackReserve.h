// Stack kept back on a thread for the crash handling: after a stack overflow the failing thread has only this
// left to run the unhandled-exception filter in.
#pragma once

// Call first thing on every thread of ours; false when the system refused (the filter may then find no stack).
bool ReserveStackForCrashHandling();
