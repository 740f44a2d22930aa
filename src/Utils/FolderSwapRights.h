// Who besides the administrators could put another folder in the place of a folder the programs run from: by
// renaming it or a folder above it, or by giving themselves the right to. Setup refuses such an install folder
// (installer/FolderRights.cpp makes this Setup's judgment).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What lets an account other than the administrators swap a folder; the first one found. Setup reads the numbers.
enum class SwapRight {
    None = 0,
    // The folder is the account's: an owner may always rewrite the folder's list.
    Owner = 1,
    // DELETE on the folder: it may be renamed.
    Delete = 2,
    // FILE_DELETE_CHILD on the folder: what it holds may be renamed, whatever the entry's own list says.
    DeleteChild = 3,
    // WRITE_DAC or WRITE_OWNER: the account may give itself either of the above.
    ChangeRights = 4,
    // The folder's owner or list can't be read: nothing shows who may change it.
    Unreadable = 5,
};

struct SwapJudgement {
    SwapRight right = SwapRight::None;
    // The account that holds it, as a SID string ("S-1-1-0"); empty for None and Unreadable.
    std::wstring account;
};

// Judges one folder's security descriptor (its owner, its group and its list). The administrators are
// BUILTIN\Administrators, SYSTEM, TrustedInstaller and `setupAccount` (the administrator running Setup; may be null).
// Only allow entries that apply to the folder itself count (inherit-only ones don't), generic rights as a file's:
// deny entries are not weighed, so a folder a deny entry alone protects is refused. CREATOR OWNER and OWNER RIGHTS
// entries count for the real owner, CREATOR GROUP ones for the real group; a missing list grants everyone everything.
// `renamable` is false for a drive's root (nobody renames it: DELETE on it counts for nothing).
SwapJudgement JudgeFolderSecurity(PSECURITY_DESCRIPTOR descriptor, bool renamable, PSID setupAccount);

// What the reader learns of one folder on the way.
struct FolderSecurity {
    enum class State { Missing, NotAFolder, Unreadable, Read };
    State state = State::Missing;
    // A self-relative security descriptor with the owner, group and list, for Read.
    std::vector<BYTE> descriptor;
};
using FolderSecurityReader = std::function<FolderSecurity(const std::wstring& folder)>;

struct FolderSwapVerdict {
    SwapRight right = SwapRight::None;
    // The folder on the way whose entries let it, and the account that holds the right (a SID string).
    std::wstring folder;
    std::wstring account;
};

// Judges the folders on the way to `path` (a full path on a drive, "C:\Games\Velmora", or a share,
// "\\server\share\Velmora"), the root first, as far as they are there: a folder that isn't there yet is made by
// Setup with a list of its own for administrators alone. Every folder that is there is judged with
// JudgeFolderSecurity, the root but for DELETE; one that is no folder (a file in the way) ends the walk.
FolderSwapVerdict JudgeFolderChain(const std::wstring& path, PSID setupAccount, const FolderSecurityReader& read);

// The reader of the folders as Windows has them (GetNamedSecurityInfoW).
FolderSecurity ReadFolderSecurity(const std::wstring& folder);
