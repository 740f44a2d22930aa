#pragma once

#include "Utils/Storage/MetaStorage.h"
#include "Utils/Storage/ResourceStorage.h"

namespace Storage {

// The storage every data file is opened through: the program's resources
// first, then the disk folders that loading mounts behind them.
class CMainStorage : public CMetaStorage {
public:
    CMainStorage();

private:
    CResourceStorage m_Resources;
};

// The process-wide main storage, created on first use and deleted at exit.
CMainStorage* GetMainStorage();
// Replaces the process-wide main storage and deletes the previous one.
void SetMainStorage(CMainStorage* pStorage);
// The main storage or null, without creating it.
CMainStorage* PeekMainStorage();

} // namespace Storage
