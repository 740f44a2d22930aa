// Starting, stopping and querying the named animations of one scripted thing.
#include "Units/AnimationController.h"

#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/SkeletalAnimationModifier.h"
#include "Utils/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Null both for a null object and for one of another type, so a caller cannot tell the two apart.
GeomObject* AsGeometry(Object* object)
{
    return object != nullptr && object->GetType() == Object::GeomObjectType ? static_cast<GeomObject*>(object)
                                                                            : nullptr;
}

// Saturates: a frame number from a script times the scene's frame time may pass the int range.
int ToMs(int frame, float frameTime)
{
    // Frame 45 at 1/30 s gives 1500 ms. The product is made in double, and NaN is sorted out first
    // because it fails both range tests and would reach the cast.
    const double ms = static_cast<double>(frame) * frameTime * 1000.0;
    if (std::isnan(ms)) return 0;
    if (ms >= 2147483647.0) return INT_MAX;
    if (ms <= -2147483648.0) return INT_MIN;
    return static_cast<int>(ms);
}

} // namespace

AnimationController::AnimationController() : m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    m_Timer.SetTime(0.0f);
}

// Undoes what AddSkeletalAnimation did to each geometry. The geometry was given a bare pointer to
// the modifier, so it must let go of it before m_Skinnings frees it; the geometries themselves
// must therefore still exist at this point.
AnimationController::~AnimationController()
{
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    for (Skinning& skinning : m_Skinnings) {
        if (skinning.geometry != nullptr) {
            skinning.geometry->RemoveModifier(skinning.modifier.get());
            const int count = meshes.GetMeshCount(skinning.geometry);
            // Culling is switched on for every mesh, whatever its setting was before the skinning
            // was added.
            for (int mesh = 0; mesh < count; ++mesh) meshes.SetBoxCulling(skinning.geometry, mesh, true);
        }
    }
    m_Skinnings.clear();
}

float AnimationController::FrameTimeOf(const Object* object)
{
    const float frameTime = object != nullptr ? object->GetFrameTime() : 0.0f;
    // A null object and a zero, negative or NaN frame time all give 30 frames per second, so the
    // result is always positive.
    return frameTime > 0.0f ? frameTime : 1.0f / 30.0f;
}

void AnimationController::AddMatrixAnimation(const std::string& name, Object* object, int start, int end)
{
    // Each entry has its own heap block, so m_pCurrent and the pointers from FindEntry stay good
    // when the vector grows. Names are not checked for duplicates: FindEntry returns the first,
    // and a later one of the same name is not reached by name.
    auto entry = std::make_unique<Entry>();
    *entry = {name, object, start, end, 1.0f, KindMatrix};
    m_Entries.push_back(std::move(entry));
}

void AnimationController::AddMeshAnimation(const std::string& name, GeomObject* object, int start, int end)
{
    // Same record as a matrix animation; KindMesh is what later sends start, stop, speed and
    // progress to the mesh's vertex frames instead of the object's own animation.
    auto entry = std::make_unique<Entry>();
    *entry = {name, object, start, end, 1.0f, KindMesh};
    m_Entries.push_back(std::move(entry));
}

// Prepares software skinning for the geometry when it needs it, then records an entry that plays
// on the skeleton object, not on the geometry. An unknown geometry or skeleton is logged and adds
// no entry.
void AnimationController::AddSkeletalAnimation(const std::string& name, int start, int end, Scene* scene,
        const std::string& skeletonName, const std::string& geometryName)
{
    GeomObject* geometry = scene != nullptr ? scene->GetGeomObject(geometryName) : nullptr;
    // This also covers a null scene, so scene can be used freely below.
    if (geometry == nullptr) {
        LogPrintf(&MainLog, "Error while adding animation no GeomObject with name \"%s\"\n", geometryName.c_str());
        return;
    }
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    const int meshCount = meshes.GetMeshCount(geometry);
    bool software = false;
    // One mesh without hardware skinning is enough to need the modifier; a geometry without meshes
    // needs none.
    for (int mesh = 0; mesh < meshCount; ++mesh) software = software || !meshes.UsesHardwareSkinning(geometry, mesh);
    // Several animations may name the same geometry: the first call sets up its modifier and the
    // later ones share it, since a second would skin the vertices twice.
    const bool known = std::any_of(m_Skinnings.begin(), m_Skinnings.end(),
            [&geometryName](const Skinning& s) { return s.geometryName == geometryName; });
    if (software && !known) {
        Skinning skinning;
        skinning.geometryName = geometryName;
        skinning.geometry = geometry;
        skinning.modifier = std::make_shared<SkeletalAnimationModifierSSE>(scene);
        // The geometry gets a bare pointer; the shared_ptr moved into m_Skinnings below keeps the
        // modifier alive until the destructor removes it.
        geometry->AddModifier(skinning.modifier.get());
        geometry->SetVisible(true, true);
        // One hierarchy pass from the identity lays the bind pose out in world space.
        const D3DXMATRIX world = geometry->GetWorldMatrix();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        geometry->SetLocalMatrix(identity);
        geometry->Invalidate();
        geometry->UpdateHierarchy();
        // The world matrix saved before the pass is put back, so the geometry does not stay at the
        // origin.
        geometry->SetWorldMatrix(world);
        geometry->Invalidate();
        // Skinned vertices move away from the static box: never cull them by it.
        for (int mesh = 0; mesh < meshCount; ++mesh) meshes.SetBoxCulling(geometry, mesh, false);
        m_Skinnings.push_back(std::move(skinning));
    }
    const auto& objects = scene->GetObjects();
    const auto found = objects.find(skeletonName);
    // By now the skinning may be registered already. It stays when the skeleton is missing, and a
    // later call for the same geometry finds it.
    if (found == objects.end() || found->second == nullptr) {
        LogPrintf(&MainLog, "Error while adding animation no object with name \"%s\"\n", skeletonName.c_str());
        return;
    }
    auto entry = std::make_unique<Entry>();
    *entry = {name, found->second, start, end, 1.0f, KindSkeletal};
    m_Entries.push_back(std::move(entry));
}

AnimationController::Entry* AnimationController::FindEntry(const std::string& name)
{
    for (auto& entry : m_Entries) {
        if (entry->name == name) return entry.get();
    }
    return nullptr;
}

float AnimationController::GetTime()
{
    return static_cast<float>(m_Timer.GetTime());
}

// Turns an entry's range into milliseconds, each end on its own: OwnStart and OwnEnd take the
// object's own limits, other values count as frames. Frames 30 to 60 at 1/30 s give 1000 and 2000.
// Without an object the markers go through ToMs like any frame number.
void AnimationController::ResolveRange(const Entry& entry, int& startMs, int& endMs) const
{
    const float frameTime = FrameTimeOf(entry.object);
    startMs = entry.start == OwnStart && entry.object != nullptr ? entry.object->GetAnimationStart()
                                                                 : ToMs(entry.start, frameTime);
    endMs = entry.end == OwnEnd && entry.object != nullptr ? static_cast<int>(entry.object->GetAnimationEnd())
                                                           : ToMs(entry.end, frameTime);
}

float AnimationController::LengthOf(const Entry& entry) const
{
    // The markers count as the object's own range, not as frame numbers.
    int startMs = 0, endMs = 0;
    ResolveRange(entry, startMs, endMs);
    const float seconds = static_cast<float>(endMs - startMs) / 1000.0f;
    // A range of 1000 to 2000 ms at speed 2 lasts 0.5 s. Speed 0 would divide by zero, so the
    // unscaled length is given; a negative speed gives a negative length.
    return entry.speed != 0.0f ? seconds / entry.speed : seconds;
}

// Looks the entry up, makes it the current one and plays its range on the mesh or the object. The
// offset is in seconds and is passed on in milliseconds. False means only that the name is
// unknown.
bool AnimationController::Start(float offset, const std::string& name, int cycles, bool startChildren, bool resetOnEnd)
{
    Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog, "Error at function AnimationController::Start no animation with given name \"%s\".\n",
                name.c_str());
        return false;
    }
    m_pCurrent = entry;
    // Backdated by the offset: started at 10 s with an offset of 2 s, the animation counts as
    // begun at 8 s.
    m_fStartTime = GetTime() - offset;
    m_fLength = LengthOf(*entry);
    int startMs = 0, endMs = 0;
    ResolveRange(*entry, startMs, endMs);
    const int offsetMs = static_cast<int>(offset * 1000.0f);
    // An entry without an object still becomes the current one and counts as started; there is
    // just nothing to play.
    if (entry->object == nullptr) return true;
    if (entry->kind == KindMesh) {
        GetGeomObjectMeshes().StartMeshAnimation(
                AsGeometry(entry->object), startMs, endMs, offsetMs, entry->speed, cycles, resetOnEnd);
    } else {
        // The range is unsigned here, so a negative time is raised to 0 first; -1 would otherwise
        // turn into 4294967295 ms.
        entry->object->StartAnimation(static_cast<uint32_t>(std::max(startMs, 0)),
                static_cast<uint32_t>(std::max(endMs, 0)), entry->speed, cycles, startChildren, resetOnEnd,
                static_cast<float>(offsetMs));
    }
    return true;
}

// Like Start, but the object blends into the new range over the given time. The start time is not
// backdated here; the offset only goes to the object.
bool AnimationController::StartBlended(
        float blend, const std::string& name, int cycles, float offset, bool startChildren, bool resetOnEnd)
{
    Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog,
                "Error at function AnimationController::StartBlended no animation with given name \"%s\".\n",
                name.c_str());
        return false;
    }
    m_pCurrent = entry;
    m_fStartTime = GetTime();
    m_fLength = LengthOf(*entry);
    // Mesh entries play through GeomObjectMeshes, while blending goes through the object's own
    // animation, so the request is refused.
    if (entry->kind == KindMesh) {
        LogPrintf(&MainLog,
                "Error at function AnimationController::StartBlended impossible to start mesh animation with "
                "blending.\n");
        return false;
    }
    if (entry->object == nullptr) return true;
    int startMs = 0, endMs = 0;
    ResolveRange(*entry, startMs, endMs);
    entry->object->StartAnimationBlended(static_cast<uint32_t>(std::max(startMs, 0)),
            static_cast<uint32_t>(std::max(endMs, 0)), entry->speed, blend, cycles, startChildren, resetOnEnd,
            offset * 1000.0f);
    return true;
}

// A blend time of exactly 0 selects the plain start, any other value the blended one. The caller's
// startTime is written only on success and holds the present time, without the offset.
bool AnimationController::StartWithParameters(AnimationParameters& parameters)
{
    if (parameters.name.empty()) {
        LogPrintf(&MainLog, "Error at function AnimationController::Start wrong animation parameters.\n");
        return false;
    }
    const bool started = parameters.blendTime != 0.0f ? StartBlended(parameters.blendTime, parameters.name,
                                 parameters.cycles, parameters.offset, parameters.startChildren, parameters.resetOnEnd)
                                                      : Start(parameters.offset, parameters.name, parameters.cycles,
                                                              parameters.startChildren, parameters.resetOnEnd);
    if (started) parameters.startTime = GetTime();
    return started;
}

void AnimationController::Stop(const std::string& name)
{
    Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog, "Error at function AnimationController::Stop no animation with given name \"%s\".\n",
                name.c_str());
        return;
    }
    if (entry->object == nullptr) return;
    // A mesh entry plays its vertex frames: that is what it stops.
    if (entry->kind == KindMesh) {
        GetGeomObjectMeshes().SetMeshAnimationSpeed(AsGeometry(entry->object), 0.0f);
        return;
    }
    // Stopping means speed 0 on the object. The entry keeps its own speed and stays the current
    // one, so the next Start plays it at the usual rate.
    entry->object->SetAnimationSpeed(0.0f);
}

// Asks the object or the mesh itself, so two entries on one object give the same answer. Children
// count only for skeletal entries, where the bones below the skeleton may be what moves.
bool AnimationController::Runs(const Entry& entry, bool includeChildren) const
{
    if (entry.object == nullptr) return false;
    if (entry.kind == KindMesh) return GetGeomObjectMeshes().IsMeshAnimationPlaying(AsGeometry(entry.object));
    return entry.object->IsAnimationStarted(includeChildren && entry.kind == KindSkeletal);
}

void AnimationController::SetEntrySpeed(Entry* entry, float speed)
{
    if (entry == nullptr) return;
    // The speed is stored in every case and used by the next Start. Something already playing
    // changes only if this entry is the current one and still runs; otherwise the call would alter
    // another animation on the same object.
    entry->speed = speed;
    if (entry != m_pCurrent || !Runs(*entry, true)) return;
    if (entry->kind == KindMesh) {
        GetGeomObjectMeshes().SetMeshAnimationSpeed(AsGeometry(entry->object), speed);
    } else {
        entry->object->SetAnimationSpeed(speed);
    }
}

void AnimationController::SetAnimationSpeed(const std::string& name, float speed)
{
    Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog,
                "Error at function AnimationController::SetAnimationSpeed no animation with given name \"%s\".\n",
                name.c_str());
        return;
    }
    SetEntrySpeed(entry, speed);
}

float AnimationController::GetAnimationLength(const std::string& name)
{
    const Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog,
                "Error at function AnimationController::GetAnimationLength no animation with name \"%s\".\n",
                name.c_str());
        return 0.0f;
    }
    return LengthOf(*entry);
}

bool AnimationController::IsAnimationStarted(const std::string& name)
{
    const Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog,
                "ERROR: At function AnimationController::IsAnimationStarted trying to get status of unknown animation "
                "\"%s\".\n",
                name.c_str());
        return false;
    }
    return IsEntryStarted(entry, true);
}

bool AnimationController::IsEntryStarted(const Entry* entry, bool includeChildren) const
{
    // A null m_pCurrent means nothing was started through this controller, so an animation the
    // object plays for other reasons is not reported.
    return m_pCurrent != nullptr && entry != nullptr && Runs(*entry, includeChildren);
}

bool AnimationController::IsAnyAnimationStarted() const
{
    if (m_pCurrent == nullptr) return false;
    for (const auto& entry : m_Entries) {
        if (Runs(*entry, true)) return true;
    }
    return false;
}

float AnimationController::GetEntryProgress(const Entry* entry) const
{
    if (!IsEntryStarted(entry, true)) return 0.0f;
    float p = 0.0f;
    // A skeletal entry may count as started only because a child moves; the object then has no
    // progress of its own and p stays 0.
    if (entry->kind == KindMesh) {
        p = GetGeomObjectMeshes().GetMeshAnimationProgress(AsGeometry(entry->object));
    } else if (entry->object->IsAnimationStarted(false)) {
        p = entry->object->GetAnimationProgress();
    }
    // Written as a negation so that NaN also gives 0; the result always lies in 0..1.
    if (!(p > 0.0f)) return 0.0f;
    return p >= 1.0f ? 1.0f : p;
}

float AnimationController::GetProgress(const std::string& name)
{
    // An unknown name gives a null entry, which ends as progress 0 without a log line.
    return GetEntryProgress(FindEntry(name));
}

void AnimationController::SetSkinningEnabled(bool enabled)
{
    // Reaches only geometries that were given a software modifier; hardware-skinned ones have no
    // record here.
    for (Skinning& skinning : m_Skinnings) skinning.modifier->SetEnabled(enabled);
}

// --- Script entry points -------------------------------------------------------------

namespace {

void CheckOldStack(lua_State* L, const char* line, int expected)
{
    CheckLuaStackSizeOwnLine(L, line, expected);
}

} // namespace

void AnimationController::AddAnimation(lua_State* L, Object* object)
{
    // The three arguments must be gone at the end: a stack of 4 has to finish at 1. They are read
    // from the last to the first, so end comes before start.
    const int expected = lua_gettop(L) - 3;
    int start = 0, end = 0;
    std::string name;
    // Reading stops at the first bad value, and the return skips the stack check, which holds only
    // once all arguments were taken.
    if (!GetLuaInteger(L, end) || !GetLuaInteger(L, start) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function AnimationController::AddAnimation\n");
        return;
    }
    AddMatrixAnimation(name, object, start, end);
    CheckOldStack(L, "ERROR: Function AnimationController:AddAnimation stack size error. \n", expected);
}

void AnimationController::Start(lua_State* L)
{
    const int expected = lua_gettop(L) - 4;
    bool resetOnEnd = false, startChildren = false;
    int cycles = 0;
    std::string name;
    if (!GetLuaBoolean(L, resetOnEnd) || !GetLuaBoolean(L, startChildren) || !GetLuaInteger(L, cycles)
            || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function AnimationController::Start\n");
        return;
    }
    // Scripts start at offset 0 and get no result back; an unknown name shows only in the log.
    Start(0.0f, name, cycles, startChildren, resetOnEnd);
    CheckOldStack(L, "ERROR: Function AnimationController:Start stack size error. \n", expected);
}

void AnimationController::Stop(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    bool ignored = false;
    std::string name;
    // The boolean has no effect on stopping, but it lies above the name and has to be read first.
    if (!GetLuaBoolean(L, ignored) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function AnimationController::Stop\n");
        return;
    }
    Stop(name);
    CheckOldStack(L, "ERROR: Function AnimationController:Stop stack size error. \n", expected);
}

int AnimationController::GetAnimationLength(lua_State* L)
{
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function AnimationController::GetAnimationLength\n");
        // The returned 1 tells Lua to expect one result, so a number is pushed on this path too;
        // bad arguments and an unknown name both read as length 0.
        lua_pushnumber(L, 0.0);
        return 1;
    }
    lua_pushnumber(L, GetAnimationLength(name));
    return 1;
}
