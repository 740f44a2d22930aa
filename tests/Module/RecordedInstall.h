#pragma once
// An install folder as Setup leaves it for the module: a scratch folder named by "AppPath" and the "_is1" uninstall
// entry, with the record's final path and identity beside the entry; all put back as they were when it goes. Swap()
// replaces the folder as a user who may rename its parent would.
#include "SavedRegistryValue.h"
#include "ScratchFolder.h"
#include "UninstallEntry.h"

#include <string>

namespace TestSupport {

// The identity as Setup writes it: "<volume serial>-<file index high><low>", upper-case hex; empty when unreadable.
std::string FolderIdentityOf(const std::string& strFolder);

class RecordedInstall {
public:
    RecordedInstall();
    ~RecordedInstall();
    RecordedInstall(const RecordedInstall&) = delete;
    RecordedInstall& operator=(const RecordedInstall&) = delete;

    // True when every value was written.
    bool Recorded() const { return m_bRecorded; }
    const ScratchFolder& Folder() const { return m_Folder; }
    // The folder without its last backslash, as Setup records it.
    const std::string& Path() const { return m_strPath; }
    // Moves the folder aside on the Unix side and makes a new empty one under its name; true when both were done.
    bool Swap();

private:
    SavedRegistryValue m_AppPath;
    ScratchFolder m_Folder;
    std::string m_strPath;
    UninstallEntry m_Entry;
    bool m_bRecorded = false;
};

} // namespace TestSupport
