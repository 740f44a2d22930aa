#include "TuningTestSupport.h"

#include "Utils/Log.h"

#include <windows.h>

#include <cstdio>
#include <regex>

namespace TuningTest {
LogCapture::LogCapture() : m_nStart(MainLog.GetText().size()) { }

std::vector<std::string> LogCapture::Lines() const
{
    static const std::regex prefix("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\d - ");
    const std::string text = MainLog.GetText().substr(m_nStart);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(std::regex_replace(text.substr(start, end - start), prefix, ""));
        start = end + 1;
    }
    return lines;
}

std::string WriteTree(const TuningControl::CBranch& root)
{
    ScratchFile file("tree.txt");
    std::FILE* stream = std::fopen(file.Path().c_str(), "wb");
    root.WriteValues(stream, std::string());
    root.WriteOpenBranches(stream, std::string());
    std::fclose(stream);
    return file.Read();
}

ScratchFile::ScratchFile(const std::string& name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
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
    std::string text;
    std::FILE* stream = std::fopen(m_strPath.c_str(), "rb");
    if (!stream) return text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), stream)) > 0) text.append(buffer, read);
    std::fclose(stream);
    return text;
}

bool LoadText(TuningControl& control, const std::string& text, int commentMode)
{
    ScratchFile file("load.txt");
    file.Write(text);
    return control.Load(file.Path(), commentMode);
}
} // namespace TuningTest
