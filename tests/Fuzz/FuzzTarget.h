#pragma once

// A reader the fuzzer drives: its name, the files its inputs start from and
// the entry point that takes one input. Each reader registers itself in one
// small file of this folder:
//
//   void Run(const std::string& input) { CPathList List; List.Parse(input, ""); }
//   const Fuzz::Registration Registered({"path-list", Fuzz::Format::Text, {"some/seed.txt"}, Run});
//
// Inputs committed under tests/Fuzz/corpus/NAME/ are seeds too, and every test
// run replays them.

#include <cstddef>
#include <string>
#include <vector>

namespace Fuzz {

// Chooses the mutations: bit flips and size fields for binary formats,
// separators, long lines, nesting and odd numbers for text.
enum class Format { Binary, Text };

using Entry = void (*)(const std::string& input);

struct Target {
    std::string name;
    Format format = Format::Binary;
    // Paths relative to the source tree.
    std::vector<std::string> seedFiles;
    Entry run = nullptr;
    // Words of the format that mutations splice in ("<Var", "%", "[]" ...).
    std::vector<std::string> tokens;
    // Inputs grow no longer than this.
    std::size_t maxSize = 1 << 20;
};

struct Registration {
    explicit Registration(Target target);
};

const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

// The source tree's path as this program sees it, ending in a backslash.
std::string SourcePath(const std::string& relative);
// Writes the input to a file of the process's scratch folder and returns its
// path, for readers that only take files.
std::string WriteInputFile(const std::string& input, const char* name);
// Reads a whole file; empty when missing.
std::string ReadFileBytes(const std::string& path);

} // namespace Fuzz
