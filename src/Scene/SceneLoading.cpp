// Scene: parsing scene files through the main storage and turning their
// records into objects, lights, cameras and materials.
#include "Scene/Scene.h"

#include <windows.h>


#include <algorithm>
#include <regex>
#include <unordered_map>
#include <unordered_set>

#include "Graphics/TextColor.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/LightManager.h"
#include "Scene/OccluderManager.h"
#include "Scene/RenderQueueObjectPart.h"
#include "Scene/Light.h"
#include "Scene/Object.h"
#include "Scene/SceneMaterials.h"
#include "Scene/SceneRecordCharges.h"
#include "Scene/SceneFileAhead.h"
#include "Scene/SceneFileParse.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/NamePattern.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

namespace {

// Alpha is always opaque: the file's alpha is not read.
D3DCOLOR AmbientColor(const ScenePack::Color& c)
{
    return 255u << 24 | PackColorChannel(c.r()) << 16 | PackColorChannel(c.g()) << 8 | PackColorChannel(c.b());
}

// The folder searched for textures while a file loads: the path with ".textures" in place of its four-character
// extension, beside the program for a file named without a folder (empty when the program's folder is unknown).
std::wstring TextureFolderName(const std::string& path)
{
    const std::string name = path.size() < 4 ? path + ".textures" : path.substr(0, path.size() - 4) + ".textures";
    return ProgramFolderPathW(name);
}

// The step-table entries all the file's key tracks take together.
size_t CountFileKeySteps(const ScenePack::Scene& file)
{
    size_t total = 0;
    for (const ScenePack::Light& record : file.light()) total += Object::CountKeySteps(record.object());
    for (const ScenePack::GeomObject& record : file.geomobject()) total += Object::CountKeySteps(record.object());
    for (const ScenePack::Camera& record : file.camera()) total += Object::CountKeySteps(record.object());
    return total;
}

// A name far longer than any the exporter writes would reach the tuning tree and every name match. Each record
// kind has its own text, so that its refusals are logged and counted apart from the others'.
const char MaterialNameRefused[] = "Scene file %s: a material name of %u characters refused (%.40s...)\n";
const char LightNameRefused[] = "Scene file %s: a light name of %u characters refused (%.40s...)\n";
const char ObjectNameRefused[] = "Scene file %s: a object name of %u characters refused (%.40s...)\n";
const char CameraNameRefused[] = "Scene file %s: a camera name of %u characters refused (%.40s...)\n";

bool IsNameUsable(const std::string& name, const char* refusal, const std::string& path)
{
    if (name.size() <= kMaxSceneNameLength) return true;
    CLogMessageBudget::Log(refusal, path.c_str(), unsigned(name.size()), name.c_str());
    return false;
}

} // namespace

int32_t Scene::ParseSceneFile(const std::string& path, CSceneFileAhead* ahead)
{
    m_nItemCount = 0;
    std::unique_ptr<ScenePack::Scene> message = ahead ? ahead->Take(path) : nullptr;
    if (!message) message = ReadSceneFile(path);
    // Not there: said once, when the scene loads.
    if (!message) {
        m_ParseCache[path].reset();
        return 0;
    }
    m_nItemCount = message->textureimage_size() + message->material_size() + message->geomobject_size()
            + message->camera_size() + message->light_size();
    m_ParseCache[path] = std::move(message);
    return m_nItemCount;
}

std::unique_ptr<ScenePack::Scene> Scene::ReadSceneFile(const std::string& path)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    const Storage::CMainStorage::Located where = storage->Locate(path.c_str());
    // Refused before a byte is parsed: the parsed records would take many times the file's size.
    const auto tooLarge = [&](uint64_t size) {
        LogPrintf(&MainLog, "Scene file %s refused: its %llu bytes are more than %u\n", path.c_str(),
                (unsigned long long)size, m_nMostFileBytes);
        return std::make_unique<ScenePack::Scene>();
    };
    if (!where.disk.empty()) {
        // Read and parsed in one job under the start's deadline: a file on a drive that answers late holds a worker,
        // never the loading screen. The job owns its paths and what it parses.
        struct Made {
            CappedRead read = CappedRead::Missing;
            uint64_t size = 0;
            size_t which = 0;
            std::unique_ptr<ScenePack::Scene> parsed;
        };
        std::vector<std::wstring> paths;
        for (const auto& place : where.disk) paths.push_back(place.path);
        const uint32_t mostBytes = m_nMostFileBytes;
        Made made;
        const bool ended = CStartDeadline::Instance().Run<Made>(path, [path, paths, mostBytes] {
            Made result;
            std::vector<unsigned char> bytes;
            result.read = ReadFirstCappedFile(paths, mostBytes, bytes, &result.size, &result.which);
            if (result.read == CappedRead::Read)
                result.parsed = ParseSceneFileRecords(path, bytes.data(), uint32_t(bytes.size()));
            return result;
        }, made);
        if (!ended || made.read != CappedRead::Missing) {
            if (where.memoryFile) storage->CloseFile(where.memoryFile);
            // Given up: the scene goes without the file, as the deadline's log line says.
            if (!ended) return std::make_unique<ScenePack::Scene>();
            where.disk[made.which].storage->TookDiskFile(path.c_str());
            if (made.read == CappedRead::TooLarge) return tooLarge(made.size);
            if (made.read == CappedRead::Read) return std::move(made.parsed);
            LogPrintf(&MainLog, "Scene file %s refused: %s\n", path.c_str(),
                    CappedReadFault(made.read, made.size, mostBytes).c_str());
            return std::make_unique<ScenePack::Scene>();
        }
    }
    if (!where.memoryFile) return nullptr;
    // Held in memory: parsed here, at the cost of its bytes alone.
    Storage::IStorageFile* file = where.memoryFile;
    const uint32_t size = file->GetSize();
    std::unique_ptr<ScenePack::Scene> message = size > m_nMostFileBytes ? tooLarge(size)
                                                                        : ParseSceneFileRecords(path, file);
    storage->CloseFile(file);
    return message;
}

void Scene::MatchNamePatterns(const std::string& name, bool before)
{
    for (const auto& hook : m_LoadHooks) {
        try {
            if (MatchesNamePattern(name, CompileNamePattern(hook.first))) hook.second(before);
        } catch (const std::regex_error&) { }
    }
}

void Scene::AddLoadHook(const std::string& pattern, const std::function<void(bool)>& hook)
{
    m_LoadHooks[pattern] = hook;
}

void Scene::LoadScene(const std::string& path, CLoadingProgressHandler* handler)
{
    // Mounted unlooked at: whether it is there is found by the worker that reads a picture from it, as a folder on a
    // drive that answers late must not hold the loading screen.
    std::shared_ptr<Storage::CDiskStorage> textureFolder;
    const std::wstring folder = TextureFolderName(path);
    if (!folder.empty()) {
        textureFolder = std::make_shared<Storage::CDiskStorage>();
        textureFolder->SetRoot(folder);
        Storage::GetMainStorage()->AddStorage(textureFolder.get(), false);
    }

    if (!m_ParseCache.count(path)) ParseSceneFile(path);
    std::unique_ptr<ScenePack::Scene>& entry = m_ParseCache[path];
    if (!entry) {
        LogPrintf(&MainLog, "FAILED to load scene file: %s\n", path.c_str());
    } else {
        // Everything built from the file copies what it needs (the textures
        // exist once the materials are loaded): the parsed file, often tens
        // of megabytes, goes here.
        std::unique_ptr<ScenePack::Scene> file = std::move(entry);
        m_ParseCache.erase(path);
        // Whatever a damaged file makes a constructor throw refuses the rest of that file, never the player.
        try {
            // A million damaged records log one line and one count per kind of fault.
            const CLogMessageBudget messages("scene file " + path);
            LoadParsed(path, file.get(), handler);
        } catch (const std::exception& error) {
            LogPrintf(&MainLog, "FAILED to load scene file: %s (%s)\n", path.c_str(), error.what());
        }
        file.reset();
        m_pRoot->UpdateHierarchy();
    }

    // Closes whatever is still open from the folder, then forgets it.
    if (textureFolder) Storage::GetMainStorage()->RemoveStorage(textureFolder.get());
}

void Scene::LoadParsed(const std::string& path, ScenePack::Scene* file, CLoadingProgressHandler* handler)
{
    const size_t steps = CountFileKeySteps(*file);
    if (steps > kMaxKeyStepsPerFile) {
        LogPrintf(&MainLog, "Scene file %s refused: its key tracks take %u MB of step tables, more than %u MB\n",
                path.c_str(), unsigned(steps * sizeof(int32_t) >> 20),
                unsigned(kMaxKeyStepsPerFile * sizeof(int32_t) >> 20));
        return;
    }
    // Whatever this file made is undone when building it throws (memory the file asks for): none of its objects
    // stays half linked, and none leaks.
    std::vector<Object*> made;
    try {
        LoadRecords(path, file, handler, &made);
    } catch (...) {
        DiscardObjects(made);
        throw;
    }
}

void Scene::LoadRecords(
        const std::string& path, ScenePack::Scene* file, CLoadingProgressHandler* handler, std::vector<Object*>* made)
{
    // Every record kept is charged before it is made; from the first one past the budget the rest of the file is
    // refused, and what it made before stays.
    CLoadBudget budget("Scene file " + path, m_nLoadBudgetBytes, m_nLoadBudgetRecords);
    m_TextureCache.StartFile(&budget);
    struct FileEnd {
        SceneTextureCache& cache;
        ~FileEnd() { cache.EndFile(); }
    } fileEnd {m_TextureCache};
    int32_t index = 0;
    auto progress = [&]() {
        if (handler) handler->OnSceneLoadingProgress(index, m_nItemCount);
        ++index;
    };

    // This file's own images: they point into the file, and a later file's
    // materials must not find them.
    TextureImageMap images;
    for (const ScenePack::TextureImage& image : file->textureimage()) {
        if (!ChargeRecord(budget, image)) break;
        ImageBlob blob;
        blob.data = image.data().data();
        blob.size = uint32_t(image.data().size());
        images[image.name()] = blob;
        progress();
    }

    for (const ScenePack::Material& record : file->material()) {
        if (!ChargeRecord(budget, record)) break;
        if (!IsNameUsable(record.name(), MaterialNameRefused, path)) {
            progress();
            continue;
        }
        MatchNamePatterns(record.name(), true);
        Material* material = CreateSceneMaterial(record, images, &m_TextureCache);
        if (material) {
            Material*& slot = m_Materials[record.name()];
            if (slot) m_ReplacedMaterials.push_back(slot);
            slot = material;
        }
        MatchNamePatterns(record.name(), false);
        progress();
    }

    bool hasAmbient = false;
    D3DCOLOR ambient = 0;
    std::unordered_set<std::string> ambientExcluded;
    if (file->has_environment()) {
        const ScenePack::Environment& environment = file->environment();
        hasAmbient = environment.has_ambient();
        if (hasAmbient) {
            ambient = AmbientColor(environment.ambient());
            m_AmbientColor = ambient;
        }
        const int names = environment.ambientexcludedobject_size();
        if (names > kMaxExcludedNames)
            LogPrintf(&MainLog, "Scene file %s: %d names excluded from the ambient colour, the first %d kept\n",
                    path.c_str(), names, kMaxExcludedNames);
        for (int i = 0; i < names && i < kMaxExcludedNames; ++i)
            ambientExcluded.insert(environment.ambientexcludedobject(i));
    }

    // Names are unique within a file: a later record of a taken name is
    // dropped (kept alive, unlinked, until the scene goes).
    std::map<std::string, Object*> local;
    auto insertLocal = [&](Object* object) {
        if (local.emplace(object->GetName(), object).second) return true;
        m_Unnamed.push_back(object);
        return false;
    };

    // Room for every object the budget may still make, taken once: an object made is always appended without a
    // throw, and the list is not copied again for each object (50,000 objects took minutes).
    const uint64_t objectRecords = uint64_t(std::min(file->light_size(), int(kMaxLightsPerFile)))
            + file->geomobject_size() + file->camera_size();
    made->reserve(made->size() + size_t(std::min(objectRecords, budget.GetRecordsLeft())));

    // One loop for each kind of object record. Every record is charged, also one dropped for its name: each costs
    // memory. A kind keeps at most `most` objects; `make` builds one between its name's load hooks, and `took` hears
    // of it with whether the file's names took it.
    auto loadObjects = [&](const auto& records, const char* refusal, size_t most, auto make, auto took) {
        size_t count = 0;
        for (const auto& record : records) {
            if (count == most || !ChargeRecord(budget, record)) break;
            const std::string& name = record.object().name();
            if (!IsNameUsable(name, refusal, path)) {
                progress();
                continue;
            }
            MatchNamePatterns(name, true);
            auto* object = make(record);
            made->push_back(object);
            ++count;
            MatchNamePatterns(name, false);
            took(object, insertLocal(object));
            progress();
        }
    };

    std::vector<Light*> lights;
    if (file->light_size() > kMaxLightsPerFile)
        LogPrintf(&MainLog, "Scene file %s: %d lights, the first %d kept\n", path.c_str(), file->light_size(),
                kMaxLightsPerFile);
    loadObjects(
            file->light(), LightNameRefused, kMaxLightsPerFile,
            [](const ScenePack::Light& record) { return new Light(record); },
            [&](Light* light, bool) { lights.push_back(light); });

    loadObjects(
            file->geomobject(), ObjectNameRefused, SIZE_MAX,
            [this](const ScenePack::GeomObject& record) { return new GeomObject(record, this); },
            [&](GeomObject* geom, bool) {
                const std::string& name = geom->GetName();
                if (hasAmbient && !ambientExcluded.count(name)) geom->SetAmbientOverride(ambient);
                for (Light* light : lights)
                    if (light->IsExcluded(name)) geom->AddExcludingLight(light);
            });

    // Only a camera that is part of the scene may become its active one.
    loadObjects(
            file->camera(), CameraNameRefused, SIZE_MAX,
            [](const ScenePack::Camera& record) { return new Camera(record); },
            [this](Camera* camera, bool inserted) {
                if (!m_pActiveCamera && inserted) m_pActiveCamera = camera;
            });

    LinkFileObjects(local);
    for (const auto& named : local) AddObject(named.second);
}

void Scene::LinkFileObjects(const std::map<std::string, Object*>& local)
{
    // Each object's parent as its record names it: one of the file's own objects, one the scene already holds,
    // or the root.
    const size_t count = local.size();
    std::vector<Object*> objects;
    objects.reserve(count);
    std::unordered_map<const Object*, size_t> indexOf;
    for (const auto& named : local) {
        indexOf.emplace(named.second, objects.size());
        objects.push_back(named.second);
    }
    const size_t none = size_t(-1);
    std::vector<size_t> parentIndex(count, none);
    std::vector<Object*> parent(count, m_pRoot);
    for (size_t i = 0; i < count; ++i) {
        const std::string& parentName = objects[i]->GetParentName();
        if (parentName.empty()) continue;
        const auto inFile = local.find(parentName);
        if (inFile != local.end()) {
            parentIndex[i] = indexOf[inFile->second];
            parent[i] = inFile->second;
        } else if (Object* inScene = GetObject(parentName, Object::Any)) {
            parent[i] = inScene;
        }
    }

    // Depths along the named parents, each chain walked once. A chain that leads back to where it started would
    // make a loop no walk from the root reaches: its last object by name hangs under the root. An object that
    // would sit deeper than kMaxObjectDepth hangs under the root as well, and its own subtree starts again there.
    enum : uint8_t { Unvisited, OnPath, Done };
    std::vector<uint8_t> state(count, Unvisited);
    std::vector<int> depth(count, 1);
    std::vector<size_t> path;
    auto placeUnderRoot = [&](size_t i) {
        parentIndex[i] = none;
        parent[i] = m_pRoot;
    };
    for (size_t start = 0; start < count; ++start) {
        for (;;) {
            path.clear();
            size_t at = start;
            while (at != none && state[at] == Unvisited) {
                state[at] = OnPath;
                path.push_back(at);
                at = parentIndex[at];
            }
            if (at == none || state[at] == Done) break;
            size_t last = at;
            for (size_t k = path.size(); k-- > 0 && path[k] != at;) last = std::max(last, path[k]);
            CLogMessageBudget::Log("Object \"%s\": parent \"%s\" would close a loop, placed under the root\n",
                    objects[last]->GetName().c_str(), objects[last]->GetParentName().c_str());
            placeUnderRoot(last);
            // Walked again: the chain now ends at the root.
            for (size_t i : path) state[i] = Unvisited;
        }
        // Each object's parent is the next on the path, or one whose depth is known.
        for (size_t k = path.size(); k-- > 0;) {
            const size_t i = path[k];
            const int above = parentIndex[i] != none ? depth[parentIndex[i]] : parent[i]->GetDepth();
            depth[i] = above + 1;
            if (depth[i] > kMaxObjectDepth) {
                CLogMessageBudget::Log("Object \"%s\": under parent \"%s\" it would sit deeper than %d levels, "
                                       "placed under the root\n",
                        objects[i]->GetName().c_str(), objects[i]->GetParentName().c_str(), kMaxObjectDepth);
                placeUnderRoot(i);
                depth[i] = 1;
            }
            state[i] = Done;
        }
    }

    // Parents before children, so that every link adds a leaf and costs no more than a walk to the root; the
    // children of one parent keep their name order.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
    for (size_t i : order) parent[i]->AddChild(objects[i]);
}

void Scene::DiscardObjects(const std::vector<Object*>& objects)
{
    const std::unordered_set<const Object*> discarded(objects.begin(), objects.end());
    for (Object* object : objects) {
        const auto named = m_Objects.find(object->GetName());
        if (named != m_Objects.end() && named->second == object) m_Objects.erase(named);
        if (Object* parent = object->GetParent()) parent->RemoveChild(object);
    }
    m_Unnamed.erase(std::remove_if(m_Unnamed.begin(), m_Unnamed.end(),
                            [&](Object* object) { return discarded.count(object) != 0; }),
            m_Unnamed.end());
    std::unordered_set<const RenderQueueObjectPart*> parts;
    for (Object* object : objects) {
        if (object->GetType() != Object::GeomObjectType) continue;
        GeomObject* geom = static_cast<GeomObject*>(object);
        for (unsigned i = 0; i < geom->GetPartCount(); ++i) parts.insert(geom->GetPart(i));
        m_pOccluders->RemoveOccluder(geom);
    }
    m_RenderQueue.erase(std::remove_if(m_RenderQueue.begin(), m_RenderQueue.end(),
                                [&](RenderQueueObjectPart* part) { return parts.count(part) != 0; }),
            m_RenderQueue.end());
    for (auto light = m_Lights.begin(); light != m_Lights.end();) {
        if (!discarded.count(*light)) {
            ++light;
            continue;
        }
        m_pLightManager->RemoveLight(*light);
        light = m_Lights.erase(light);
    }
    m_pLightManager->UpdateLightIndices();
    if (discarded.count(m_pActiveCamera)) m_pActiveCamera = nullptr;
    for (Object* object : objects) delete object;
}
