/*
 * Gives the tuning tests a text round trip. Values text goes through a temporary file into the
 * control's loader, and a tree is written to such a file and read back as a string. Both
 * directions use a ScratchFile, whose destructor deletes the file.
 */
#include "TuningTestSupport.h"

#include "WholeFile.h"

#include <windows.h>

#include <cstdio>

namespace TuningTest {
std::string WriteTree(const TuningControl::CBranch& root)
{
    ScratchFile file("tree.txt");
    std::FILE* stream = std::fopen(file.Path().c_str(), "wb");
    root.WriteValues(stream, std::string());
    root.WriteOpenBranches(stream, std::string());
    // Closing flushes the buffered text, so the read below sees all of it.
    std::fclose(stream);
    return file.Read();
}

ScratchFile::ScratchFile(const std::string& name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // The process id separates concurrent test runs; equal names within one process share a file.
    m_strPath = std::string(folder) + "velmora-tuning-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

ScratchFile::~ScratchFile()
{
    std::remove(m_strPath.c_str());
}

void ScratchFile::Write(const std::string& text) const
{
    std::FILE* stream = std::fopen(m_strPath.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fclose(stream);
}

std::string ScratchFile::Read() const
{
    return TestSupport::ReadWholeFile(m_strPath);
}

bool LoadText(TuningControl& control, const std::string& text, int commentMode)
{
    ScratchFile file("load.txt");
    file.Write(text);
    return control.Load(file.Path(), commentMode);
}
} // namespace TuningTest
