// A log's file on slow storage (a profile's share, a busy disk): each write takes a fixed while before it answers.
// Handed to a log (`CLogFile::OpenOutput`), it shows whether a step waited for its last lines to reach the file before
// the process could be ended.
#pragma once

#include "Utils/LogWriter.h"

#include <windows.h>

#include <mutex>
#include <string>

namespace TestSupport {

class SlowLogOutput : public LogFileOutput {
public:
    explicit SlowLogOutput(DWORD writeMs) : m_WriteMs(writeMs) { }

    bool Write(const std::string& text) override
    {
        // The storage's own delay, as slow storage answers: nothing of the test waits here.
        Sleep(m_WriteMs);
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Text += text;
        return true;
    }
    // What the storage took so far.
    std::string Text()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Text;
    }

private:
    const DWORD m_WriteMs;
    std::mutex m_Lock;
    std::string m_Text;
};

} // namespace TestSupport
