#include "D3DApplication/d3dapp/TestingModeSwitch.h"

#include <cstdlib>
#include <regex>

namespace {

DWORD ParseCount(const std::string& digits)
{
    // Digits only (the pattern saw to that); too large a number saturates.
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

} // namespace

bool ParseTestingModeSwitch(const std::string& commandLine, TestingModeNumbers& numbers)
{
    static const std::regex kSwitch("/TESTINGMODE=(\\d+),(\\d+),(\\d+)");
    std::smatch match;
    if (!std::regex_search(commandLine, match, kSwitch)) return false;
    numbers.shots = ParseCount(match[1].str());
    numbers.startSeconds = ParseCount(match[2].str());
    numbers.intervalSeconds = ParseCount(match[3].str());
    return true;
}
