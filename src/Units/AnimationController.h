// The named animations of one scripted thing (a unit or a script object):
// each name maps to a scene object and a frame range played as a transform
// animation, a vertex animation or a skeletal animation, started, stopped and
// queried by name.
#pragma once

#include "Utils/Timer.h"

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;
class SkeletalAnimationModifierSSE;

// A start request: what the unit's animation sets and its last animation keep.
struct AnimationParameters {
    std::string name;
    int cycles = -1;
    float blendTime = 0.0f;
    float offset = 0.0f;
    bool startChildren = true;
    bool resetOnEnd = false;
    float startTime = 0.0f; // written by a successful start
};

class AnimationController {
public:
    enum Kind { KindMatrix = 1, KindMesh = 2, KindSkeletal = 3 };
    // Frame values that stand for the object's own animation range.
    static const int OwnStart = -10000000;
    static const int OwnEnd = -10000001;

    struct Entry {
        std::string name;
        Object* object = nullptr;
        int start = 0;
        int end = 0;
        float speed = 1.0f;
        int kind = KindMatrix;
    };

    AnimationController();
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;
    // Takes every skinning modifier off its geometry again.
    ~AnimationController();

    void AddMatrixAnimation(const std::string& name, Object* object, int start, int end);
    void AddMeshAnimation(const std::string& name, GeomObject* object, int start, int end);
    void AddSkeletalAnimation(const std::string& name, int start, int end, Scene* scene,
            const std::string& skeletonName, const std::string& geometryName);

    bool Start(float offset, const std::string& name, int cycles, bool startChildren, bool resetOnEnd);
    bool StartBlended(
            float blend, const std::string& name, int cycles, float offset, bool startChildren, bool resetOnEnd);
    bool StartWithParameters(AnimationParameters& parameters);
    void Stop(const std::string& name);
    void SetAnimationSpeed(const std::string& name, float speed);
    void SetEntrySpeed(Entry* entry, float speed);

    float GetAnimationLength(const std::string& name);
    bool IsAnimationStarted(const std::string& name);
    bool IsEntryStarted(const Entry* entry, bool includeChildren) const;
    bool IsAnyAnimationStarted() const;
    float GetProgress(const std::string& name);
    float GetEntryProgress(const Entry* entry) const;
    Entry* FindEntry(const std::string& name);
    const Entry* GetCurrent() const { return m_pCurrent; }
    float GetTime();
    float GetStartTime() const { return m_fStartTime; }
    float GetLength() const { return m_fLength; }
    void SetSkinningEnabled(bool enabled);
    size_t GetEntryCount() const { return m_Entries.size(); }
    size_t GetSkinningCount() const { return m_Skinnings.size(); }

    // Script entry points: arguments read from the top down, each removed once read.
    void AddAnimation(lua_State* L, Object* object);
    void Start(lua_State* L);
    void Stop(lua_State* L);
    int GetAnimationLength(lua_State* L);

    // The object's seconds a frame: 1/30 for an object without its own.
    static float FrameTimeOf(const Object* object);

private:
    struct Skinning {
        std::string geometryName;
        GeomObject* geometry = nullptr;
        std::shared_ptr<SkeletalAnimationModifierSSE> modifier;
    };

    // The entry's range in milliseconds, the object's own range standing in for the markers.
    void ResolveRange(const Entry& entry, int& startMs, int& endMs) const;
    float LengthOf(const Entry& entry) const;
    // Whether the entry's animation runs; children count for the skeletal kind when asked.
    bool Runs(const Entry& entry, bool includeChildren) const;

    Entry* m_pCurrent = nullptr;
    std::vector<std::unique_ptr<Entry>> m_Entries;
    std::vector<Skinning> m_Skinnings;
    CLocalTimer m_Timer;
    float m_fStartTime = 0.0f;
    float m_fLength = 0.0f;
};
