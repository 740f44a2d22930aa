// The account a log pipe's server runs as, judged from its process's token, else from the pipe's owner.
#include "Utils/PipeServerAccount.h"

#include "Utils/FormatString.h"

#include <aclapi.h>

#include <vector>

namespace {

bool IsSystemOrAdministrators(PSID sid)
{
    return sid && (IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid));
}

std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind)
{
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> information(size);
    if (size == 0 || !GetTokenInformation(token, kind, information.data(), size, &size)) information.clear();
    return information;
}

// SYSTEM, or a member of Administrators with the group enabled: an administrator's filtered token (UAC) holds the
// group for denying only, and is a user's.
bool TokenIsSystemOrAdministrator(HANDLE token)
{
    const std::vector<BYTE> user = TokenInformation(token, TokenUser);
    if (!user.empty() && IsWellKnownSid(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, WinLocalSystemSid))
        return true;
    const std::vector<BYTE> groups = TokenInformation(token, TokenGroups);
    if (groups.empty()) return false;
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = list->Groups[i];
        if (IsWellKnownSid(group.Sid, WinBuiltinAdministratorsSid) && (group.Attributes & SE_GROUP_ENABLED)
                && !(group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY))
            return true;
    }
    return false;
}

std::string UntrustedAccount(DWORD serverProcessId)
{
    return FormatString("its server (process %lu) runs as a user's account, not as SYSTEM or an administrator",
            serverProcessId);
}

std::string JudgeBySystem(DWORD serverProcessId, HANDLE pipe)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverProcessId);
    HANDLE token = nullptr;
    const bool tokenRead = process && OpenProcessToken(process, TOKEN_QUERY, &token);
    if (process) CloseHandle(process);
    if (tokenRead) {
        const bool trusted = TokenIsSystemOrAdministrator(token);
        CloseHandle(token);
        return trusted ? std::string() : UntrustedAccount(serverProcessId);
    }
    // A standard user's run may not read a service's token. The pipe's owner then: only SYSTEM or an administrator
    // can make a pipe that either owns, and a user's program that made the name owns its pipe.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(
            pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor);
    if (error != ERROR_SUCCESS)
        return FormatString("who serves it (process %lu) can't be read (error %lu)", serverProcessId, error);
    const bool trusted = IsSystemOrAdministrators(owner);
    LocalFree(descriptor);
    return trusted ? std::string() : UntrustedAccount(serverProcessId);
}

} // namespace

std::string WhyPipeServerUntrusted(HANDLE pipe)
{
    ULONG serverProcessId = 0;
    if (!GetNamedPipeServerProcessId(pipe, &serverProcessId))
        return FormatString("its server can't be told (error %lu)", GetLastError());
    return JudgeBySystem(serverProcessId, pipe);
}
