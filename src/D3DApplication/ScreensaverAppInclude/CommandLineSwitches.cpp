#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"

#include <cctype>
#include <climits>

namespace {

// Where the word after the switch begins; npos when the switch is not a word of the command line.
size_t FindCommandLineSwitch(const std::string& commandLine, const char* switchText)
{
    const std::string wanted = switchText ? switchText : "";
    size_t i = 0;
    while (i < commandLine.size()) {
        if (std::isspace(static_cast<unsigned char>(commandLine[i]))) {
            ++i;
            continue;
        }
        if (commandLine[i] == '"') {
            // A quoted word (the program's path) is never a switch, whatever it holds.
            const size_t close = commandLine.find('"', i + 1);
            i = close == std::string::npos ? commandLine.size() : close + 1;
            continue;
        }
        size_t end = i;
        while (end < commandLine.size() && !std::isspace(static_cast<unsigned char>(commandLine[end]))) ++end;
        if (commandLine.compare(i, end - i, wanted) == 0) return end;
        i = end;
    }
    return std::string::npos;
}

} // namespace

bool HasCommandLineSwitch(const std::string& commandLine, const char* switchText)
{
    return FindCommandLineSwitch(commandLine, switchText) != std::string::npos;
}

std::string CommandLineSwitchArgument(const std::string& commandLine, const char* switchText)
{
    size_t i = FindCommandLineSwitch(commandLine, switchText);
    if (i == std::string::npos) return std::string();
    while (i < commandLine.size() && std::isspace(static_cast<unsigned char>(commandLine[i]))) ++i;
    if (i >= commandLine.size() || commandLine[i] != '"') return std::string();
    const size_t close = commandLine.find('"', i + 1);
    if (close == std::string::npos) return std::string();
    return commandLine.substr(i + 1, close - i - 1);
}

bool IsRegistrySwitchOn(const std::string& text)
{
    return text == "1";
}

bool ParseFpsLimitText(const std::string& text, float refreshRate, float& fpsLimit)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;

    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = INT_MAX + 1LL; // stays clamped below
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;

    if (value >= 1) {
        fpsLimit = static_cast<float>(value);
    } else if (refreshRate >= 1.0f) {
        fpsLimit = refreshRate;
    } // a monitor that reports no refresh rate keeps the cap it has: a cap of 0 would stop every frame
    return true;
}
