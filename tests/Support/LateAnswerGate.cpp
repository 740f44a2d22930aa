#include "LateAnswerGate.h"

#include <chrono>

namespace TestSupport {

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
        ++m_waits;
        m_changed.notify_all();
    }
    WaitForSingleObject(m_open, INFINITE);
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

bool LateAnswerGate::WaitForHeld(int count, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_waits >= count; });
}

bool LateAnswerGate::WaitForAnswers(int count, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_answers >= count; });
}

} // namespace TestSupport
