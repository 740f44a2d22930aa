#pragma once

// A folder of its own under the temporary folder, removed with everything in
// it on destruction, for tests that write files.

#include <string>

namespace TestSupport {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, ending in a backslash.
    const std::string& Path() const { return m_path; }
    // The path of a file in the folder.
    std::string File(const std::string& name) const { return m_path + name; }
    // Writes a file of the folder whole (binary).
    bool Write(const std::string& name, const std::string& bytes) const;
    // Reads a file of the folder whole; empty when it is missing.
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

} // namespace TestSupport
