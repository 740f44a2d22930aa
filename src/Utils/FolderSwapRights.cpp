/*
 * Walks a path from its root downwards and stops at the first folder that someone other than an
 * administrator could swap. For each folder the reader supplies a security descriptor, whose owner
 * is judged first and then its entries one by one. An entry is reduced to an account and a mask,
 * the mask's generic bits are turned into file rights, and those are matched against the rights
 * that allow a swap. A descriptor or entry that can't be parsed ends as Unreadable, not as a pass.
 */
#include "FolderSwapRights.h"

#include "Utils/LongPathForm.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

namespace {

constexpr wchar_t kEveryone[] = L"S-1-1-0";
constexpr wchar_t kCreatorOwner[] = L"S-1-3-0";
constexpr wchar_t kCreatorGroup[] = L"S-1-3-1";
constexpr wchar_t kOwnerRights[] = L"S-1-3-4";

// Gives an empty string for a null SID or a failed conversion. LocalFree is required for the text
// Windows allocates.
std::wstring SidText(PSID sid)
{
    std::wstring text;
    LPWSTR converted = nullptr;
    if (sid && ConvertSidToStringSidW(sid, &converted)) {
        text = converted;
        LocalFree(converted);
    }
    return text;
}

// An empty setupAccount must not be compared: a SID that failed to convert is empty too and would
// pass for an administrator.
bool IsAdministrator(const std::wstring& sid, const std::wstring& setupAccount)
{
    // BUILTIN\Administrators, SYSTEM, TrustedInstaller.
    return sid == L"S-1-5-32-544" || sid == L"S-1-5-18"
            || sid == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
            || (!setupAccount.empty() && sid == setupAccount);
}

// The rights an entry gives, generic ones as a file's.
ACCESS_MASK FileRights(ACCESS_MASK mask)
{
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    // MapGenericMask leaves this bit alone, so it is widened to full access here; otherwise the
    // entry would seem to give nothing.
    if (mask & MAXIMUM_ALLOWED) mask |= FILE_ALL_ACCESS;
    MapGenericMask(&mask, &mapping);
    return mask;
}

// Names one right even if several are held, in this order. Full access gives Delete on an ordinary
// folder but DeleteChild on a root.
SwapRight RightOf(ACCESS_MASK rights, bool renamable)
{
    if (renamable && (rights & DELETE)) return SwapRight::Delete;
    if (rights & FILE_DELETE_CHILD) return SwapRight::DeleteChild;
    if (rights & (WRITE_DAC | WRITE_OWNER)) return SwapRight::ChangeRights;
    return SwapRight::None;
}

// The SID of an allow entry that applies to the object, or null: a deny entry, an audit, an inherit-only entry. An
// entry whose SID runs past its end makes `damaged` true.
PSID AllowedSid(const ACE_HEADER* ace, ACCESS_MASK& mask, bool& damaged)
{
    if (ace->AceFlags & INHERIT_ONLY_ACE) return nullptr;
    const BYTE* start = reinterpret_cast<const BYTE*>(ace);
    size_t at = 0;
    switch (ace->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    // In a plain entry the SID follows the 4-byte header and the 4-byte mask, at offset 8.
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: at = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK); break;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        // The flags say which of the two GUIDs come before the SID.
        at = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sizeof(DWORD);
        // Too short to hold the flags. The offset stays at 12, so the size test after the switch
        // marks the entry as damaged.
        if (ace->AceSize < at) break;
        DWORD flags;
        memcpy(&flags, start + at - sizeof(DWORD), sizeof flags);
        // Each GUID present moves the SID by 16 bytes: offset 12 with none, 28 with one, 44 with
        // both.
        if (flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
        if (flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
        break;
    }
    default: return nullptr;
    }
    // The fixed part of a SID takes 8 bytes and holds the count read below, so it must lie inside
    // the entry first.
    if (ace->AceSize < at + 8) {
        damaged = true;
        return nullptr;
    }
    memcpy(&mask, start + sizeof(ACE_HEADER), sizeof mask);
    PSID sid = const_cast<BYTE*>(start + at);
    // Byte 1 counts the sub-authorities of 4 bytes each: S-1-5-32-544 has two and takes 16 bytes.
    // The whole length is checked before IsValidSid reads that far.
    const size_t sidSize = 8 + 4 * size_t(static_cast<const BYTE*>(sid)[1]);
    if (ace->AceSize < at + sidSize || !IsValidSid(sid)) {
        damaged = true;
        return nullptr;
    }
    return sid;
}

// The length of the part that can't be split further: 3 for "C:\Games", 15 for
// "\\server\share\Velmora". A path of neither form gives 0.
size_t RootLength(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (path.compare(0, 2, L"\\\\") != 0) return 0;
    // "\\server\share\": past the share's name.
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos || server == 2) return 0;
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
}

} // namespace

SwapJudgement JudgeFolderSecurity(PSECURITY_DESCRIPTOR descriptor, bool renamable, PSID setupAccount)
{
    const std::wstring setup = SidText(setupAccount);
    PSID owner = nullptr, group = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    PACL list = nullptr;
    // An owner is required, while a null group is accepted and dealt with where a CREATOR GROUP
    // entry needs it.
    if (!descriptor || !IsValidSecurityDescriptor(descriptor)
            || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner
            || !GetSecurityDescriptorGroup(descriptor, &group, &defaulted)
            || !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted))
        return {SwapRight::Unreadable, L""};
    const std::wstring ownerText = SidText(owner);
    // Comes before the list, because an owner can rewrite even a list that grants nobody else a
    // thing.
    if (!IsAdministrator(ownerText, setup)) return {SwapRight::Owner, ownerText};
    // A missing list is not an empty one: with no entries at all the loop below finds nothing and
    // the folder passes.
    if (!present || !list) return {renamable ? SwapRight::Delete : SwapRight::DeleteChild, kEveryone};
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(list, index, &entry)) return {SwapRight::Unreadable, L""};
        ACCESS_MASK mask = 0;
        bool damaged = false;
        PSID sid = AllowedSid(static_cast<ACE_HEADER*>(entry), mask, damaged);
        if (damaged) return {SwapRight::Unreadable, L""};
        if (!sid) continue;
        std::wstring holder = SidText(sid);
        // Whom the placeholders stand for on this folder.
        if (holder == kCreatorOwner || holder == kOwnerRights)
            holder = ownerText;
        else if (holder == kCreatorGroup)
            holder = group ? SidText(group) : holder;
        if (IsAdministrator(holder, setup)) continue;
        const SwapRight right = RightOf(FileRights(mask), renamable);
        if (right != SwapRight::None) return {right, holder};
    }
    return {};
}

FolderSwapVerdict JudgeFolderChain(const std::wstring& path, PSID setupAccount, const FolderSecurityReader& read)
{
    const std::wstring spelt = PlainPathForm(path);
    const size_t rootLength = RootLength(spelt);
    if (rootLength == 0) return {SwapRight::Unreadable, path, L""};
    std::wstring folder = spelt.substr(0, rootLength);
    // A share given without a final backslash gets one, so the reader is asked for the root folder
    // itself.
    if (folder.back() != L'\\') folder += L'\\';
    size_t at = rootLength;
    for (bool root = true;; root = false) {
        const FolderSecurity security = read(folder);
        // The folders above have already passed, and below a missing folder or a file there is
        // nothing to judge.
        if (security.state == FolderSecurity::State::Missing || security.state == FolderSecurity::State::NotAFolder)
            return {};
        if (security.state == FolderSecurity::State::Unreadable) return {SwapRight::Unreadable, folder, L""};
        // A copy, since the judging function takes a non-const descriptor and the reader's result
        // is const.
        std::vector<BYTE> descriptor = security.descriptor;
        const SwapJudgement judgement = JudgeFolderSecurity(descriptor.data(), !root, setupAccount);
        if (judgement.right != SwapRight::None) return {judgement.right, folder, judgement.account};
        while (at < spelt.size() && spelt[at] == L'\\') ++at;
        if (at >= spelt.size()) return {};
        // "C:\Games\Velmora" is judged as "C:\", then "C:\Games", then the full path. Repeated
        // backslashes were skipped above, so no folder is judged twice for them.
        at = spelt.find(L'\\', at);
        if (at == std::wstring::npos) at = spelt.size();
        folder = spelt.substr(0, at);
    }
}

FolderSecurity ReadFolderSecurity(const std::wstring& folder)
{
    FolderSecurity security;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only these two errors mean that the folder isn't there. Any other, such as denied
        // access, must stay Unreadable, because Missing would end the walk as a pass.
        security.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                ? FolderSecurity::State::Missing
                : FolderSecurity::State::Unreadable;
        return security;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        security.state = FolderSecurity::State::NotAFolder;
        return security;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Set before the query, so a failure needs no branch of its own.
    security.state = FolderSecurity::State::Unreadable;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                nullptr, nullptr, &descriptor)
            == ERROR_SUCCESS) {
        const BYTE* bytes = static_cast<const BYTE*>(descriptor);
        // The returned descriptor is self-relative, one block without outside pointers, so a byte
        // copy remains valid after LocalFree.
        security.descriptor.assign(bytes, bytes + GetSecurityDescriptorLength(descriptor));
        security.state = FolderSecurity::State::Read;
        LocalFree(descriptor);
    }
    return security;
}
