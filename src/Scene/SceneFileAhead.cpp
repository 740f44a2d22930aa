// Parsing a scene file of the program's resources on a worker while the program starts.
#include "Scene/SceneFileAhead.h"

#include "Scene/SceneFileParse.h"
#include "Utils/OurThread.h"
#include "Utils/Storage/MainStorage.h"

CSceneFileAhead::~CSceneFileAhead()
{
    Finish();
}

void CSceneFileAhead::Start(const std::string& path, uint32_t mostBytes)
{
    Finish();
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(path.c_str());
    if (!file) return;
    const uint32_t size = file->GetSize();
    if (!file->GetDiskPath().empty() || size == 0 || size > mostBytes) {
        storage->CloseFile(file);
        return;
    }
    // The bytes of a file held in memory stay where they are until the file is closed.
    const void* bytes = file->ReadToBuffer(size);
    if (!bytes) {
        storage->CloseFile(file);
        return;
    }
    m_Path = path;
    m_pFile = file;
    m_hWorker = StartOurThread([this, path, bytes, size] { m_Parsed = ParseSceneFileRecords(path, bytes, size); });
    // No thread: the scene parses the file itself.
    if (!m_hWorker) Finish();
}

std::unique_ptr<ScenePack::Scene> CSceneFileAhead::Take(const std::string& path)
{
    if (path != m_Path) return nullptr;
    JoinWorker();
    std::unique_ptr<ScenePack::Scene> parsed = std::move(m_Parsed);
    Finish();
    return parsed;
}

void CSceneFileAhead::JoinWorker()
{
    JoinOurThread(m_hWorker);
}

void CSceneFileAhead::Finish()
{
    JoinWorker();
    if (m_pFile) {
        m_pFile->FreeBuffer();
        Storage::GetMainStorage()->CloseFile(m_pFile);
        m_pFile = nullptr;
    }
    m_Parsed.reset();
    m_Path.clear();
}
