#pragma once

// The maker's registry key (under HKLM and HKCU): the maker-wide switches, the usage-statistics client and, below
// it, each product's settings key.
inline constexpr char kMakerKey[] = "Software\\Quorlin";
