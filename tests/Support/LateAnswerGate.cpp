/*
 * Holds threads on a Windows event and counts, under a mutex, the waits begun and the answers
 * given. Close records the calling thread and clears the counts; a held thread then goes through
 * Wait and its owner reports Answered when done. A test follows this from outside through
 * WaitForHeld and WaitForAnswers, which sleep on the condition variable that both steps notify.
 */
#include "LateAnswerGate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace TestSupport {

namespace {

// A late answer the test never lets go would hold its thread, and whatever waits for that thread, until ctest's limit
// ends the program: past this bound (far past any test's hold) the answer goes, and the test fails saying why.
constexpr DWORD kLongestHoldMs = 120000;

} // namespace

// The event starts signalled, so the gate is open until the first Close. Until then
// m_drawingThread is 0, which is no thread's id, and OnDrawingThread is false everywhere.
LateAnswerGate::LateAnswerGate() : m_open(CreateEventA(nullptr, TRUE, TRUE, nullptr)) { }

LateAnswerGate::~LateAnswerGate()
{
    CloseHandle(m_open);
}

void LateAnswerGate::Close()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_drawingThread = GetCurrentThreadId();
        m_waits = 0;
        m_answers = 0;
    }
    ResetEvent(m_open);
}

void LateAnswerGate::Open()
{
    SetEvent(m_open);
}

bool LateAnswerGate::OnDrawingThread() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return GetCurrentThreadId() == m_drawingThread;
}

void LateAnswerGate::Wait()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // Counted before the thread blocks, and even if the gate is open. The lock is released
        // before the wait below, so the other methods stay usable while threads are held.
        ++m_waits;
        m_changed.notify_all();
    }
    if (WaitForSingleObject(m_open, kLongestHoldMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "a late answer of the storage stand-ins was held " << kLongestHoldMs / 1000
                      << " s and never let go (the gate's Open, or the stand-in's end): whatever waited for it hung";
    }
}

int LateAnswerGate::WaitsBegun() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_waits;
}

void LateAnswerGate::Answered()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    ++m_answers;
    m_changed.notify_all();
}

::testing::AssertionResult LateAnswerGate::WaitForHeld(int count, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition is tested before sleeping and after each wake, so waits begun earlier count
    // and a spurious wake does no harm. The lock is given up while sleeping, which lets Wait raise
    // the count.
    if (m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_waits >= count; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << count
                                         << " late answer(s) to be held on the storage stand-ins' gate: " << m_waits
                                         << " began";
}

::testing::AssertionResult LateAnswerGate::WaitForAnswers(int count, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_answers >= count; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << count
                                         << " late answer(s) of the storage stand-ins to be given: " << m_answers
                                         << " were";
}

} // namespace TestSupport
