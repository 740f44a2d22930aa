// The per-thread flag of a job given up; see JobAbandonment.h.
#include "Utils/JobAbandonment.h"

namespace {

// A plain pointer: a thread of CreateThread runs no destructor of a thread-local object.
thread_local const std::atomic<bool>* t_Abandoned = nullptr;

} // namespace

void WatchThisThreadsAbandonment(const std::atomic<bool>* abandoned)
{
    t_Abandoned = abandoned;
}

bool IsThisThreadsJobAbandoned()
{
    return t_Abandoned && t_Abandoned->load();
}
