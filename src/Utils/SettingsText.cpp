// The settings' numbers read as C reads them; see SettingsText.h.
#include "Utils/SettingsText.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

SettingNumber ReadSettingInt(const std::string& text, int& value)
{
    const char* const start = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 is "%i": the prefix chooses the base.
    const long long parsed = std::strtoll(start, &end, 0);
    if (end == start) return SettingNumber::NotANumber;
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return SettingNumber::OutOfRange;
    value = static_cast<int>(parsed);
    return SettingNumber::Taken;
}

SettingNumber ReadSettingFloat(const std::string& text, float& value)
{
    const char* const start = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    if (end == start || std::isnan(parsed)) return SettingNumber::NotANumber;
    // Too small for a float reads as its nearest float (a denormal or 0); too large, infinity included, is none.
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return SettingNumber::OutOfRange;
    value = static_cast<float>(parsed);
    return SettingNumber::Taken;
}
