#pragma once
// Whether a screensaver run may start the player from the folder where it found it. Setup records the install
// folder's final path and identity beside its uninstall entry; a folder any user could rename (a parent a user owns)
// can be swapped for theirs after Setup, keeping its name but not its identity. So a folder that has the recorded
// final path must have the recorded identity too, and a folder only the registry names (AppPath, the uninstall
// entries) or the current folder is taken only when it is that recorded folder. The module's own folder and the
// application's folder in the program-files folder are taken by where they are: whoever can change the first can
// change the module itself, and only administrators change the second.
#include "Utils/InstallPathLookup.h"

#include <string>

// Setup's record of the install folder ("FinalPath", "FolderIdentity" beside the "_is1" uninstall entry).
struct InstallFolderRecord {
    std::string strFinalPath;
    std::string strIdentity;
    bool IsKnown() const { return !strFinalPath.empty() && !strIdentity.empty(); }
};

// The record of the application's install, as Setup (a 32-bit view writer) keeps it; empty parts when missing.
InstallFolderRecord ReadInstallFolderRecord(const std::string& strAppName);

// What the folder is, read from one handle that holds it (CHeldFolder).
struct HeldFolderFacts {
    bool bHeld = false;
    unsigned long nOpenError = 0;
    std::string strFinalPath;
    std::string strIdentity;
};

struct PlayerFolderVerdict {
    bool bStart = false;
    // Why not, for the log; empty when started.
    std::string strWhy;
};

// The verdict on the candidate folder (its NormalFolderPath in strNamedFolder) held as the facts say.
PlayerFolderVerdict JudgePlayerFolder(InstallPlace Place, const std::string& strNamedFolder,
        const HeldFolderFacts& Held, const InstallFolderRecord& Record);
