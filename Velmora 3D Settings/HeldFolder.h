#pragma once
// A folder held open while a program is started from it: opened without FILE_SHARE_DELETE, so that nobody can rename
// it (nor, on NTFS, a folder above it) while the handle lives, and read for what it really is: its final path (links
// followed, as Setup records it) and its identity (volume serial and file index).
#include <windows.h>

#include <string>

// The path as Setup compares paths: "\\?\" taken off, "." and ".." resolved, short names made long where the path
// exists, no backslash at its end unless it is a drive's root.
std::string NormalFolderPath(const std::string& strPath);

class CHeldFolder {
public:
    explicit CHeldFolder(const std::string& strFolder);
    ~CHeldFolder();
    CHeldFolder(const CHeldFolder&) = delete;
    CHeldFolder& operator=(const CHeldFolder&) = delete;

    bool IsHeld() const { return m_hFolder != INVALID_HANDLE_VALUE; }
    // The system's error when the folder could not be opened.
    DWORD OpenError() const { return m_nOpenError; }
    // Where the opened folder lies (NormalFolderPath of its final path); empty when not held or unknown.
    const std::string& FinalPath() const { return m_strFinalPath; }
    // "<volume serial>-<file index>" in upper-case hex, as Setup records it; empty when not held or unknown.
    const std::string& Identity() const { return m_strIdentity; }

private:
    HANDLE m_hFolder = INVALID_HANDLE_VALUE;
    DWORD m_nOpenError = 0;
    std::string m_strFinalPath;
    std::string m_strIdentity;
};
