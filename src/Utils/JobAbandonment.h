// Whether the job running on the calling thread was given up by whoever waits for it. A job cannot be stopped from
// outside (a thread killed inside a library leaves its locks held), so our own long loops look between their steps
// and end: an abandoned walk of a hostile path must not run on for minutes beside the run that gave it up.
#pragma once

#include <atomic>

// The calling thread's job counts as abandoned once the flag holds true; nullptr: nobody gives it up. The flag must
// outlive the job (the one who starts the thread owns it with the job's state).
void WatchThisThreadsAbandonment(const std::atomic<bool>* abandoned);
// True once the job on the calling thread was given up; false on a thread without one (the drawing thread).
bool IsThisThreadsJobAbandoned();
