// Setup's judgment of the folder it installs into (FolderChecks.nsh, FolderRightsProblem): who besides the
// administrators could swap it or a folder above it (Utils/FolderSwapRights.h). A DLL of its own, which Setup puts
// into its plug-in folder and calls through System::Call.
#include "Utils/FolderSwapRights.h"

#include <sddl.h>

#include <vector>

namespace {

// The account this program runs as (Setup runs only as an administrator), or nothing when it can't be read.
std::vector<BYTE> OwnAccount()
{
    std::vector<BYTE> account;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return account;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        const BYTE* bytes = static_cast<const BYTE*>(sid);
        account.assign(bytes, bytes + GetLengthSid(sid));
    }
    CloseHandle(token);
    return account;
}

// The account as Windows names it ("BUILTIN\Users", "Everyone"), else its SID.
std::wstring AccountName(const std::wstring& sidText)
{
    PSID sid = nullptr;
    if (sidText.empty() || !ConvertStringSidToSidW(sidText.c_str(), &sid)) return sidText;
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    std::wstring shown = sidText;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        shown = domain[0] ? std::wstring(domain) + L"\\" + name : std::wstring(name);
    LocalFree(sid);
    return shown;
}

void CopyOut(const std::wstring& text, wchar_t* out, int size)
{
    if (!out || size <= 0) return;
    const size_t length = text.size() < size_t(size) ? text.size() : size_t(size) - 1;
    text.copy(out, length);
    out[length] = L'\0';
}

} // namespace

// What lets another account than the administrators swap the folder `path` (a full path) or one above it: a
// SwapRight's number (0: nothing). `folder` receives the folder whose entries let it, `account` who holds the right.
extern "C" __declspec(dllexport) int JudgeInstallFolder(
        const wchar_t* path, wchar_t* folder, int folderSize, wchar_t* account, int accountSize)
{
    std::vector<BYTE> own = OwnAccount();
    const FolderSwapVerdict verdict
            = JudgeFolderChain(path ? path : L"", own.empty() ? nullptr : own.data(), ReadFolderSecurity);
    CopyOut(verdict.folder, folder, folderSize);
    CopyOut(AccountName(verdict.account), account, accountSize);
    return int(verdict.right);
}
