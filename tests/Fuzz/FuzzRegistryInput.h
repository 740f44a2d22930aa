#pragma once

// Turns a text input into registry values for readers that load a key: each
// line "name<TAB>data" becomes a text value ("A\B\name" in a subkey), every
// other one stored without its terminator.

#include <windows.h>

#include <string>

namespace Fuzz {

// Empties the key (one of this process's own) and fills it from the input;
// false when it can't be made.
bool WriteInputValues(HKEY root, const std::string& path, const std::string& input);
// Deletes the key and everything under it.
void DeleteInputValues(HKEY root, const std::string& path);

} // namespace Fuzz
