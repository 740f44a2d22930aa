/*
 * Hands a path to a thread and takes the answer back through one atomic in a state both sides
 * share. The path is written before the thread starts and not changed afterwards, so only the
 * result needs to be atomic.
 */
#include "Utils/BackgroundPathProbe.h"

#include "Utils/CrashStackReserve.h"
#include "Utils/PathList.h"

#include <windows.h>

CBackgroundPathProbe::CBackgroundPathProbe(const std::string& path) : m_State(std::make_shared<State>())
{
    m_State->path = path;
    // The thread holds its own reference: the state outlives a probe dropped before the answer.
    auto* held = new std::shared_ptr<State>(m_State);
    const HANDLE thread = CreateThread(nullptr, 0, &CBackgroundPathProbe::Run, held, 0, nullptr);
    if (!thread) {
        delete held;
        // Counts as done, so a caller polling IsDone does not wait for ever.
        m_State->result = kNotUsable;
        return;
    }
    // Closing the handle does not stop the thread.
    CloseHandle(thread);
}

const std::string& CBackgroundPathProbe::GetPath() const
{
    return m_State->path;
}

unsigned long __stdcall CBackgroundPathProbe::Run(void* parameter)
{
    ReserveStackForCrashHandling();
    std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(parameter));
    State& state = **held;
    state.result = CPathList::IsUsable(state.path) ? kUsable : kNotUsable;
    return 0;
}
