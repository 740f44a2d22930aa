// The player's folder in the main storage for as long as a mount lives: searched after the embedded resources.
#include "Woodland/PlayerFolderMount.h"

#include "Utils/Log.h"
#include "Utils/PlayerDataFiles.h"
#include "Utils/ProgramFolder.h"
#include "Utils/Storage/MainStorage.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace {

std::string LowerCase(const char* name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

} // namespace

bool CPlayerFolderStorage::IsOffered(const char* name)
{
    if (!name) return false;
    for (const PlayerDataFiles::File& file : PlayerDataFiles::kFiles)
        if (file.reading == PlayerDataFiles::Reading::kThroughStorage && lstrcmpiA(name, file.name) == 0) return true;
    return false;
}

Storage::IStorageFile* CPlayerFolderStorage::OpenFile(const char* name)
{
    if (!IsOffered(name)) return nullptr;
    Storage::IStorageFile* file = m_Folder.OpenFile(name);
    if (file) TookDiskFile(name);
    return file;
}

void CPlayerFolderStorage::TookDiskFile(const char* name)
{
    // A file beside the player takes the place of a built-in one: said once a file, since a hostile one handled
    // without a word would leave no other sign that it was taken.
    if (IsOffered(name) && m_Said.insert(LowerCase(name)).second)
        LogPrintf(&MainLog, "%s read from beside the player\n", name);
}

std::wstring CPlayerFolderStorage::GetDiskPathOf(const char* name)
{
    return IsOffered(name) ? m_Folder.GetDiskPathOf(name) : std::wstring();
}

void CPlayerFolderStorage::CloseFile(Storage::IStorageFile* file)
{
    m_Folder.CloseFile(file);
}

bool CPlayerFolderStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    std::vector<std::string> listed;
    if (!m_Folder.FindFiles(pattern, &listed)) return false;
    for (const std::string& name : listed)
        if (names && IsOffered(name.c_str())) names->push_back(name);
    return true;
}

int64_t CPlayerFolderStorage::GetModificationTime(const char* name)
{
    return IsOffered(name) ? m_Folder.GetModificationTime(name) : 0;
}

CPlayerFolderMount::CPlayerFolderMount()
{
    // By its wide name: a folder under a user's name need not have an ANSI one.
    const std::wstring folder = ProgramFolderW();
    if (folder.empty()) return;
    m_Folder.SetRoot(folder);
    Storage::GetMainStorage()->AddStorage(&m_Folder, false);
    m_bMounted = true;
}

CPlayerFolderMount::~CPlayerFolderMount()
{
    if (m_bMounted) Storage::GetMainStorage()->RemoveStorage(&m_Folder);
}
