/*
 * Makes a scratch folder look like an installed program's folder by writing its path, final path
 * and identity to the registry. The constructor relies on m_Entry having created the uninstall
 * key, because WriteEntryValue only opens an existing one. Swap() then renames the folder and
 * makes an empty one under the old name, so the recorded path still matches while the identity
 * belongs to the folder moved aside. The destructor removes that one, and the members' own
 * destructors follow.
 */
#include "RecordedInstall.h"

#include "ModuleNames.h"

#include "UnixCommand.h"
#include "Utils/InstallPathLookup.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <cstdio>

namespace TestSupport {

namespace {

const char kProductKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";

bool WriteEntryValue(const char* szName, const std::string& strValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                (kUninstallKeyPrefix + std::string(kApplicationName) + kUninstallSuffix).c_str(), 0,
                KEY_SET_VALUE | KEY_WOW64_32KEY, &hKey)
            != ERROR_SUCCESS)
        return false;
    // The size counts the closing NUL, as REG_SZ data should.
    const bool bWritten = RegSetValueExA(hKey, szName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                                  DWORD(strValue.size() + 1))
            == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bWritten;
}

std::string Unslashed(const std::string& strFolder)
{
    return strFolder.substr(0, strFolder.size() - 1);
}

} // namespace

std::string FolderIdentityOf(const std::string& strFolder)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFile can't open a folder.
    const HANDLE hFolder = CreateFileA(strFolder.c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
            nullptr);
    BY_HANDLE_FILE_INFORMATION Information = {};
    const bool bRead = hFolder != INVALID_HANDLE_VALUE && GetFileInformationByHandle(hFolder, &Information);
    if (hFolder != INVALID_HANDLE_VALUE) CloseHandle(hFolder);
    if (!bRead) return std::string();
    char szIdentity[32];
    // Serial 1A2B3C4D with index parts 1 and 2F gives "1A2B3C4D-000000010000002F", 25 characters
    // and a NUL.
    std::snprintf(szIdentity, sizeof(szIdentity), "%08lX-%08lX%08lX", Information.dwVolumeSerialNumber,
            Information.nFileIndexHigh, Information.nFileIndexLow);
    return szIdentity;
}

RecordedInstall::RecordedInstall()
    : m_AppPath(HKEY_LOCAL_MACHINE, kProductKey, "AppPath"), m_Folder("recorded"),
      m_strPath(Unslashed(m_Folder.Path())), m_Entry(kApplicationName, kUninstallSuffix, KEY_WOW64_32KEY, m_strPath)
{
    // The scratch folder lies in no link: its name is its final path.
    m_bRecorded = SUCCEEDED(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", m_strPath, true))
            && m_Entry.Written() && WriteEntryValue("FinalPath", m_strPath)
            && WriteEntryValue("FolderIdentity", FolderIdentityOf(m_strPath));
}

RecordedInstall::~RecordedInstall()
{
    RunUnix({"rm", "-rf", UnixPath(WideFromUtf8(m_strPath)) + ".aside"});
}

bool RecordedInstall::Swap()
{
    const std::string strUnix = UnixPath(WideFromUtf8(m_strPath));
    // The steps stop at the first failure; the new folder can only be made once the old one has
    // left the name.
    return !strUnix.empty() && RunUnix({"mv", strUnix, strUnix + ".aside"})
            && CreateDirectoryA(m_strPath.c_str(), nullptr);
}

} // namespace TestSupport
