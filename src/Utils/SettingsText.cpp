// The settings' numbers read in base 10 only; see SettingsText.h.
#include "Utils/SettingsText.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string WithoutBlanksAround(const std::string& text)
{
    size_t first = 0, end = text.size();
    while (first < end && IsBlank(text[first])) ++first;
    while (end > first && IsBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

SettingNumber ReadSettingInt(const std::string& text, int& value)
{
    const std::string number = WithoutBlanksAround(text);
    const size_t firstDigit = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    if (firstDigit == number.size()) return SettingNumber::NotANumber;
    for (size_t i = firstDigit; i < number.size(); ++i)
        if (!IsDigit(number[i])) return SettingNumber::NotANumber;
    // Digits alone: base 10 whatever the leading zeros (strtol's base 0 would read "010" as octal).
    errno = 0;
    const long long parsed = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return SettingNumber::OutOfRange;
    value = static_cast<int>(parsed);
    return SettingNumber::Taken;
}

SettingNumber ReadSettingFloat(const std::string& text, float& value)
{
    const std::string number = WithoutBlanksAround(text);
    bool hasDigit = false;
    // The characters of a decimal float only: strtod would also take "0x1p3", "inf" and "nan".
    for (const char c : number) {
        hasDigit = hasDigit || IsDigit(c);
        if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return SettingNumber::NotANumber;
    }
    if (!hasDigit) return SettingNumber::NotANumber;
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return SettingNumber::NotANumber;
    // Too small for a float reads as its nearest float (a denormal or 0); too large is no float at all.
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return SettingNumber::OutOfRange;
    value = static_cast<float>(parsed);
    return SettingNumber::Taken;
}
