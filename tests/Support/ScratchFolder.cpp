/*
 * Makes a uniquely named folder under the temporary folder, lets a test write and read files
 * there, and deletes the whole tree through the shell on destruction.
 */
#include "ScratchFolder.h"

#include "WholeFile.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace TestSupport {

ScratchFolder::ScratchFolder(const std::string& name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static unsigned serial = 0;
    // The process id separates test programs running at once, the serial the folders of one
    // process, so a name can be used twice.
    m_path = std::string(temp) + "velmora-" + name + "-" + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(++serial) + "\\";
    CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    // SHFileOperation wants a list ending in two NULs and no trailing separator.
    std::string from = m_path.substr(0, m_path.size() - 1);
    // c_str() supplies the second NUL.
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

bool ScratchFolder::Write(const std::string& name, const std::string& bytes) const
{
    std::FILE* file = std::fopen(File(name).c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // covers the flush of buffered bytes.
    return std::fclose(file) == 0 && whole;
}

std::string ScratchFolder::Read(const std::string& name) const
{
    return ReadWholeFile(File(name));
}

} // namespace TestSupport
