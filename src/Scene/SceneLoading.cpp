// Scene: parsing scene files through the main storage and turning their
// records into objects, lights, cameras and materials.
#include "Scene/Scene.h"

#include <windows.h>

#include <google/protobuf/io/coded_stream.h>

#include <regex>

#include "Graphics/TextColor.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/Object.h"
#include "Scene/SceneMaterials.h"
#include "Scene/StorageFileInputStream.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/NamePattern.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

namespace {

// Alpha is always opaque: the file's alpha is not read.
D3DCOLOR AmbientColor(const ScenePack::Color& c)
{
    return 255u << 24 | PackColorChannel(c.r()) << 16 | PackColorChannel(c.g()) << 8 | PackColorChannel(c.b());
}

// The folder searched for textures while a file loads: the path with
// ".textures" in place of its four-character extension.
std::string TextureFolderName(const std::string& path)
{
    if (path.size() < 4) return path + ".textures";
    return path.substr(0, path.size() - 4) + ".textures";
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

// A name far longer than any the exporter writes would reach the tuning tree and every name match.
bool IsNameUsable(const std::string& name, const char* kind, const std::string& path)
{
    if (name.size() <= Scene::MaxNameLength) return true;
    if (CLogMessageBudget::Allow())
        LogPrintf(&MainLog, "Scene file %s: a %s name of %u characters refused (%.40s...)\n", path.c_str(), kind,
                unsigned(name.size()), name.c_str());
    return false;
}

} // namespace

int32_t Scene::ParseSceneFile(const std::string& path)
{
    m_nItemCount = 0;
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(path.c_str());
    if (!file) return 0;
    std::unique_ptr<ScenePack::Scene> message(new ScenePack::Scene);
    try {
        StorageFileInputStream stream(file);
        google::protobuf::io::CodedInputStream coded(&stream);
        coded.SetTotalBytesLimit(TotalBytesLimit);
        // A stray end-of-group tag stops the parse early without failing it:
        // bytes left over are damage too.
        const bool parsed = message->ParseFromCodedStream(&coded);
        if (!parsed || !coded.ConsumedEntireMessage())
            LogPrintf(&MainLog, "FAILED to parse scene file: %s\n", path.c_str());
    } catch (const std::exception& error) {
        // Memory a damaged file asks for: the file is refused, the player goes on.
        LogPrintf(&MainLog, "FAILED to parse scene file: %s (%s)\n", path.c_str(), error.what());
        message.reset(new ScenePack::Scene);
    }
    storage->CloseFile(file);
    m_nItemCount = message->textureimage_size() + message->material_size() + message->geomobject_size()
            + message->camera_size() + message->light_size();
    m_ParseCache[path] = std::move(message);
    return m_nItemCount;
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
    std::shared_ptr<Storage::CDiskStorage> textureFolder;
    const std::string folder = TextureFolderName(path);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        textureFolder = std::make_shared<Storage::CDiskStorage>();
        textureFolder->SetRoot(folder.c_str());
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
            // A million damaged records log a hundred lines and a count.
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
    if (steps > MaxKeyStepsPerFile) {
        LogPrintf(&MainLog, "Scene file %s refused: its key tracks take %u MB of step tables, more than %u MB\n",
                path.c_str(), unsigned(steps * sizeof(int32_t) >> 20),
                unsigned(MaxKeyStepsPerFile * sizeof(int32_t) >> 20));
        return;
    }
    int32_t index = 0;
    auto progress = [&]() {
        if (handler) handler->OnSceneLoadingProgress(index, m_nItemCount);
        ++index;
    };

    // This file's own images: they point into the file, and a later file's
    // materials must not find them.
    TextureImageMap images;
    for (const ScenePack::TextureImage& image : file->textureimage()) {
        ImageBlob blob;
        blob.data = image.data().data();
        blob.size = uint32_t(image.data().size());
        images[image.name()] = blob;
        progress();
    }

    for (const ScenePack::Material& record : file->material()) {
        if (!IsNameUsable(record.name(), "material", path)) {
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
    std::vector<std::string> ambientExcluded;
    if (file->has_environment()) {
        const ScenePack::Environment& environment = file->environment();
        hasAmbient = environment.has_ambient();
        if (hasAmbient) {
            ambient = AmbientColor(environment.ambient());
            m_AmbientColor = ambient;
        }
        ambientExcluded.assign(environment.ambientexcludedobject().begin(), environment.ambientexcludedobject().end());
    }

    // Names are unique within a file: a later record of a taken name is
    // dropped (kept alive, unlinked, until the scene goes).
    std::map<std::string, Object*> local;
    auto insertLocal = [&](Object* object) {
        if (local.emplace(object->GetName(), object).second) return true;
        m_Unnamed.push_back(object);
        return false;
    };

    std::vector<Light*> lights;
    for (const ScenePack::Light& record : file->light()) {
        if (!IsNameUsable(record.object().name(), "light", path)) {
            progress();
            continue;
        }
        MatchNamePatterns(record.object().name(), true);
        Light* light = new Light(record);
        insertLocal(light);
        lights.push_back(light);
        MatchNamePatterns(record.object().name(), false);
        progress();
    }

    for (const ScenePack::GeomObject& record : file->geomobject()) {
        const std::string& name = record.object().name();
        if (!IsNameUsable(name, "object", path)) {
            progress();
            continue;
        }
        MatchNamePatterns(name, true);
        GeomObject* geom = new GeomObject(record, this);
        MatchNamePatterns(name, false);
        if (hasAmbient && std::find(ambientExcluded.begin(), ambientExcluded.end(), name) == ambientExcluded.end())
            geom->SetAmbientOverride(ambient);
        for (Light* light : lights)
            if (light->IsExcluded(name)) geom->AddExcludingLight(light);
        insertLocal(geom);
        progress();
    }

    for (const ScenePack::Camera& record : file->camera()) {
        if (!IsNameUsable(record.object().name(), "camera", path)) {
            progress();
            continue;
        }
        MatchNamePatterns(record.object().name(), true);
        Camera* camera = new Camera(record);
        const bool inserted = insertLocal(camera);
        MatchNamePatterns(record.object().name(), false);
        progress();
        // Only a camera that is part of the scene may become its active one.
        if (!m_pActiveCamera && inserted) m_pActiveCamera = camera;
    }

    for (const auto& named : local) {
        Object* object = named.second;
        Object* parent = nullptr;
        const std::string& parentName = object->GetParentName();
        if (!parentName.empty()) {
            const auto inFile = local.find(parentName);
            if (inFile != local.end())
                parent = inFile->second;
            else if (Object* inScene = GetObject(parentName, Object::Any))
                parent = inScene;
        }
        // A parent chain that leads back to the object would make a loop no
        // walk from the root reaches: such an object hangs under the root.
        for (Object* up = parent; up; up = up->GetParent()) {
            if (up != object) continue;
            if (CLogMessageBudget::Allow())
                LogPrintf(&MainLog, "Object \"%s\": parent \"%s\" would close a loop, placed under the root\n",
                        object->GetName().c_str(), parentName.c_str());
            parent = nullptr;
            break;
        }
        if (!parent) parent = m_pRoot;
        parent->AddChild(object);
        AddObject(object);
    }
}
