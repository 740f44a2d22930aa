#pragma once
// The screensaver run (start the player and wait for it) and the password change.
#include <windows.h>

#include <functional>
#include <string>

// Starts the command with the folder as its current folder and waits until the program ends; false with the system's
// error when it could not be started.
using PlayerStarter = std::function<bool(const std::wstring& strCommand, const std::wstring& strFolder, DWORD& nError)>;

struct PlayerRunResult {
    enum Outcome { NotFound, Refused, StartFailed, Ran } eOutcome = NotFound;
    // The player found (Refused, StartFailed, Ran).
    std::string strPath;
    // Refused: why, for the log. StartFailed: the system's error.
    std::string strWhy;
    DWORD nError = 0;
};

// Finds the player (the first candidate folder that holds it), judges that folder (PlayerFolderCheck.h) and, when it
// may, starts it through the starter while holding the folder open, until the player ended.
PlayerRunResult StartInstalledPlayer(const PlayerStarter& Starter);

// The screensaver run: starts the player and waits until it ends. A box tells the user when it can't be found or
// started; a folder refused is said in the module's log only (a screensaver run has nobody at a box).
void RunPlayer();

// The system's screensaver password dialog, when the system has one.
void ChangePassword();
