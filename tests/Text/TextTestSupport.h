#pragma once

#include <string>

#include "Utils/Log.h"

// Counts what the main log gained since construction.
class LogWatch {
public:
    LogWatch() : m_start(MainLog.GetText().size()) { }
    std::string NewText() const { return MainLog.GetText().substr(m_start); }

private:
    size_t m_start;
};
