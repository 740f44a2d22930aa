// The numbers of the settings' registry texts read back: in base 10 only, and a number outside its type's range told
// apart from one that is not a number, so that neither is taken as some other value.
#pragma once

#include <string>

enum class SettingNumber { Taken, NotANumber, OutOfRange };

// Optional blanks, an optional sign, decimal digits, optional blanks: "010" is 10, "0x20" and "12abc" are no number.
SettingNumber ReadSettingInt(const std::string& text, int& value);
// A decimal float ("0.5", "-3", "1e-07"); hexadecimal forms, "inf" and "nan" are no number; past the float's range
// is out of range.
SettingNumber ReadSettingFloat(const std::string& text, float& value);
