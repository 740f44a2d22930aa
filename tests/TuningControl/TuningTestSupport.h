#pragma once

// Helpers shared by the tuning tests: the text form of a tree and scratch files.

#include "Utils/TuningControl/TuningControl.h"

#include <string>
#include <vector>

namespace TuningTest {
// Everything the console's save writes for the tree, except the cursor line.
std::string WriteTree(const TuningControl::CBranch& root);

// A file in the temporary folder, removed on destruction.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name);
    ~ScratchFile();
    const std::string& Path() const { return m_strPath; }
    void Write(const std::string& text) const;
    std::string Read() const;

private:
    std::string m_strPath;
};

// Loads a values text (lines separated by "\n") with the owner's file loader.
bool LoadText(TuningControl& control, const std::string& text, int commentMode = 2);
} // namespace TuningTest
