#include "D3DApplication/d3dapp/TestingModeSwitch.h"

#include <cctype>

namespace {

const char kSwitch[] = "/TESTINGMODE=";

// Reads a run of digits at `at`; too large a number saturates. False when there is no digit.
bool ReadCount(const std::string& text, size_t& at, DWORD& count)
{
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    unsigned long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = value > 0xFFFFFFFFull ? value : value * 10 + unsigned(text[at] - '0');
    count = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
    return true;
}

bool ReadNumbers(const std::string& text, size_t at, TestingModeNumbers& numbers)
{
    return ReadCount(text, at, numbers.shots) && at < text.size() && text[at++] == ','
            && ReadCount(text, at, numbers.startSeconds) && at < text.size() && text[at++] == ','
            && ReadCount(text, at, numbers.intervalSeconds);
}

} // namespace

bool ParseTestingModeSwitch(const std::string& commandLine, TestingModeNumbers& numbers)
{
    // Read by hand in one pass: a command line is any length, and a backtracking matcher recursed per digit.
    for (size_t at = commandLine.find(kSwitch); at != std::string::npos; at = commandLine.find(kSwitch, at + 1)) {
        TestingModeNumbers read = {};
        if (!ReadNumbers(commandLine, at + sizeof(kSwitch) - 1, read)) continue;
        numbers = read;
        return true;
    }
    return false;
}
