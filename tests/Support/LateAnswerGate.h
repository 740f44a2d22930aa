// The gate of the storage stand-ins that answer late (FileSystemStandIn's looks, LateFolderStandIn's reads): while it
// is closed a late answer waits on it, and opening it lets every held answer go. The thread that closed it stands for
// the drawing (or window's) thread: a stand-in answers there at once and notes it, so that a late answer asked there
// fails the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <mutex>

namespace TestSupport {

class LateAnswerGate {
public:
    LateAnswerGate();
    ~LateAnswerGate();
    LateAnswerGate(const LateAnswerGate&) = delete;
    LateAnswerGate& operator=(const LateAnswerGate&) = delete;

    // Holds every late answer from now on; the calling thread is the drawing thread. Counts start again.
    void Close();
    // Lets every held answer go, and those asked later pass at once.
    void Open();
    // True on the thread that closed the gate.
    bool OnDrawingThread() const;
    // Holds the calling thread until the gate opens, or two minutes at most (then fails the test, saying so).
    void Wait();
    // The waits begun since the gate closed.
    int WaitsBegun() const;
    // Waits up to timeoutMs until count waits have begun since the gate closed; a failure says how many had.
    ::testing::AssertionResult WaitForHeld(int count, DWORD timeoutMs);
    // A late answer given (after its wait); wakes WaitForAnswers.
    void Answered();
    // Waits up to timeoutMs until count answers were given since the gate closed; a failure says how many were.
    ::testing::AssertionResult WaitForAnswers(int count, DWORD timeoutMs);

private:
    mutable std::mutex m_lock;
    // Told of every wait begun and every answer given.
    std::condition_variable m_changed;
    DWORD m_drawingThread = 0;
    int m_waits = 0;
    int m_answers = 0;
    // Manual reset: one opening lets every held answer go.
    const HANDLE m_open;
};

} // namespace TestSupport
