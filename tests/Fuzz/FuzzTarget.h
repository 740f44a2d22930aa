#pragma once

// A reader the fuzzer drives: its name, the files its inputs start from and
// the entry point that takes one input. Each reader registers itself in one
// small file of this folder, in a namespace named after the file (the files
// compile in batches, where their anonymous namespaces would be one):
//
//   namespace TargetPathList {
//   void Run(const std::string& input) { CPathList List; List.Parse(input, ""); }
//   const Fuzz::Registration Registered({"path-list", Fuzz::Format::Text, {"some/seed.txt"}, Run});
//   } // namespace TargetPathList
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

// Writes the input to a file of the process's scratch folder and returns its
// path, for readers that only take files.
std::string WriteInputFile(const std::string& input, const char* name);
// Writes the input to the scratch folder under the name; the scratch folder
// joins the main storage on the first call, so readers open it by that name.
void WriteInputToStorage(const std::string& input, const char* name);
// Writes the input to the scratch folder under the name and reads it back
// through the main storage as a strings file, line by line, as the list readers
// do (the scratch folder joins the main storage on the first call).
std::vector<std::string> ReadInputAsStringsFile(const std::string& input, const char* name);
// Lets the main storage open absolute paths (a disk storage without a root
// joins it on the first call), for readers that are given a path.
void LetStorageOpenAbsolutePaths();

} // namespace Fuzz
