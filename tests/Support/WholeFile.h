// A file read whole into a string: what a program wrote, a file of the tree, a test's own data.
#pragma once

#include <string>

namespace TestSupport {

// The file's bytes as they are; empty when it is missing or cannot be opened.
std::string ReadWholeFile(const std::string& path);
// The same for a path in UTF-16 (a name with no ANSI form).
std::string ReadWholeFile(const std::wstring& path);
// The file's text with each "\r\n" read as "\n", as the C run-time's text mode reads it (a log, a text the program
// wrote in text mode); empty when it is missing.
std::string ReadTextFile(const std::string& path);

} // namespace TestSupport
