// The small text rules of the player's switches: command-line switches as whole
// words of the text, maker-wide registry switches that are on only as "1",
// and the frame-rate cap written as a number in the registry.
#pragma once

#include <string>

// True when a blank-separated word of the command line is exactly the switch (case-sensitive): "/watermelon" is no
// "/w", and a quoted word such as the program's path is no switch at all.
bool HasCommandLineSwitch(const std::string& commandLine, const char* switchText);

// The quoted word right after the switch, without its quotes ("/SHOWEXCEPTION \"C:\\x.dmp\""); empty when the
// switch is missing or no quoted word follows it.
std::string CommandLineSwitchArgument(const std::string& commandLine, const char* switchText);

// A maker-wide registry switch is on only when its text is exactly "1".
bool IsRegistrySwitchOn(const std::string& text);

// The cap of the "CustomFPSLimit" text: a decimal integer after optional blanks
// and a sign, read up to the first non-digit. 1 or more is the cap; 0 or less
// means the monitor's refresh rate, unless that is below 1 (cap unchanged).
// False (cap unchanged) for a text that holds no number. Numbers beyond the
// int range are clamped.
bool ParseFpsLimitText(const std::string& text, float refreshRate, float& fpsLimit);
