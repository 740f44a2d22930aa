// The numbers of the settings' registry texts read back as C's "%i" and "%f" read them: an int in decimal, in
// hexadecimal after "0x" or in octal after a leading "0", a float in decimal or hexadecimal, and whatever follows
// the number left unread. A text that starts with no number, or whose number lies outside its type's range, is told
// apart, so that neither is taken as some other value.
#pragma once

#include <string>

enum class SettingNumber { Taken, NotANumber, OutOfRange };

// "16", "0x10" and "020" are all 16; "12abc" is 12; "abc" is no number; "4294967296" is out of range.
SettingNumber ReadSettingInt(const std::string& text, int& value);
// "0.500000", "5e-1" and "0x1p-1" are all 0.5; "nan" is no number; "inf" and "1e39" are out of range.
SettingNumber ReadSettingFloat(const std::string& text, float& value);
