// Unix programs run from a test under Wine (folder links, mounts, signals): Wine spawns them outside the prefix.
#pragma once

#include <string>
#include <vector>

// Runs the program and waits for it; true when it exited with 0.
bool RunUnix(std::vector<std::string> arguments);
// Starts the program without waiting for it; true when it started.
bool StartUnix(std::vector<std::string> arguments);
// The Unix path of a Windows path, as Wine maps it; empty when it maps none.
std::string UnixPath(const std::wstring& path);
