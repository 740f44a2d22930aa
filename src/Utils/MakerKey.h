#pragma once

#include <string>

// The maker's registry key (under HKLM and HKCU): the maker-wide switches, the usage-statistics client and, below
// it, each product's settings key.
inline constexpr char kMakerKey[] = "Software\\Quorlin";

// The settings key of an application name: the maker's key and the name.
inline std::string SettingsKeyFor(const std::string& strAppName)
{
    return std::string(kMakerKey) + "\\" + strAppName;
}
