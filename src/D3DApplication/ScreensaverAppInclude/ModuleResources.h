// What the program file says about itself: its version block and the build
// identifier resource.
#pragma once

#include <windows.h>

#include <string>

// "major.minor" of the file's fixed version; false (text unchanged) when the
// file has no readable version block.
bool ReadFileVersionText(const std::wstring& path, std::string& version);

// The text of the RT_RCDATA resource "BUILDHASH" of the module up to its first
// zero byte; empty when there is none.
std::string ReadBuildHashResource(HMODULE module);
