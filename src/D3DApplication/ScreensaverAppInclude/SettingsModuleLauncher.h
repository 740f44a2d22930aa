// Starting the screensaver module's settings dialog from the player: where the
// module lies, and the seam through which it is started.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Starts programs and opens documents; tests put their own in its place.
class ISettingsModuleLauncher {
public:
    virtual ~ISettingsModuleLauncher() = default;
    // Starts the command line and waits up to waitMs for the program's main
    // thread; false with the system's error code when it cannot start.
    virtual bool StartAndWait(const std::string& commandLine, DWORD waitMs, DWORD& error) = 0;
    // Opens a file with the shell's "open" verb.
    virtual void OpenDocument(const std::string& path) = 0;
    // Starts a program through the shell's "open" verb with its parameters apart; true when it started.
    virtual bool OpenWithShell(const std::string& path, const std::string& parameters) = 0;
};

ISettingsModuleLauncher& GetSystemSettingsModuleLauncher();

// The root of the drive that holds the system folder ("C:\"), from its path.
std::string GetDriveRoot(const std::string& systemFolder);
// Whether the volume's file system is NTFS.
bool IsVolumeNtfs(const std::string& root);

// The module "<app>.scr" in the system folder, or the same name with its
// blanks replaced by '_' when the system drive is NTFS and that file exists.
std::string ModuleFileName(const std::string& systemFolder, const std::string& appName, bool systemDriveNtfs,
        const std::function<bool(const std::string&)>& fileExists);
// The same from the system's own facts.
std::string ModuleFileName(const std::string& appName);

// The product page opened when the module cannot start: "<app>.html" in the Windows folder.
std::string GetProductPagePath(const std::string& appName);
