// One look at a path (CPathList::IsUsable) on a thread of its own: a network share that does not answer holds that
// thread for tens of seconds, never the caller's. The thread is not waited for: a probe dropped before it answers
// leaves its thread to end by itself.
#pragma once

#include <atomic>
#include <memory>
#include <string>

class CBackgroundPathProbe {
public:
    // Starts looking at the path.
    explicit CBackgroundPathProbe(const std::string& path);
    CBackgroundPathProbe(const CBackgroundPathProbe&) = delete;
    CBackgroundPathProbe& operator=(const CBackgroundPathProbe&) = delete;

    const std::string& GetPath() const;
    bool IsDone() const { return m_State->result.load() != kPending; }
    // The answer once done: the path is there and is no device. A thread that could not start answers false.
    bool IsUsable() const { return m_State->result.load() == kUsable; }

private:
    enum { kPending, kUsable, kNotUsable };
    struct State {
        std::string path;
        std::atomic<int> result {kPending};
    };
    static unsigned long __stdcall Run(void* parameter);

    std::shared_ptr<State> m_State;
};
