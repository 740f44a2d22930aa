// Single leaves drifting down through the scene: a pool of clones of a few leaf shapes, woken one at a time at a random
// point of a box around a dummy object and put back to sleep below height 0. How many fall at once and how often a
// new one starts drifts between three presets (Max, Min, Med) along a cosine ease.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LeafFall/FallingLeaf.h"
#include "LeafFall/LeafFallValues.h"

class GeomObject;
class Object;
class Scene;

class LeafFall {
public:
    // How many leaves fall at once, how often one starts (seconds) and how long the preset lasts (seconds).
    struct Preset {
        uint32_t nNumLeafs;
        float fMinInterval;
        float fMaxInterval;
        float fLeavesTime;
    };

    LeafFall();
    LeafFall(const LeafFall&) = delete;
    LeafFall& operator=(const LeafFall&) = delete;
    // Drops the leaves' tuning bindings; the clones stay with the scene.
    ~LeafFall();

    // The scene the shapes, the dummy and the clones belong to (not owned).
    void SetScene(Scene* scene) { m_pScene = scene; }
    Scene* GetScene() const { return m_pScene; }
    // Null, with a log line, when the scene holds no such object.
    void SetLeafDummy(const std::string& objectName);
    Object* GetLeafDummy() const { return m_pDummy; }
    // Skipped, with a log line, when the scene holds no such geometry object.
    void AddLeafInstance(const std::string& objectName);
    int GetLeafInstanceCount() const { return int(m_Templates.size()); }
    // The noise values of the fall of that name ("LeafFall"), which the leaves created afterwards are bound to; the
    // tree is not owned.
    void SetTuning(TuningControl* tuning, const std::string& fall);

    // Grows the pool to the Max preset's number; it never shrinks. Without a shape it stays as it is.
    void CreateLeaves();
    int GetLeafCount() const { return int(m_Leaves.size()); }
    FallingLeaf* GetLeaf(int index) const;
    int GetActiveLeafCount() const;

    // A frame longer than an eighth of a second is taken in equal steps no longer than that: leaves start at most
    // one a step, so a slow machine's long frames would otherwise thin the fall out.
    void Update(float dt);
    // A fresh mix of two neighbouring presets in force until the elapsed time passes the next change time.
    void ChangeIntensity();
    // A random point of the box of the area size around the dummy.
    D3DXVECTOR3 GetSpawnPoint() const;

    // --- Presets: the Max number is also the pool's size ------------------------------------
    void SetMaxNumLeafs(int n);
    void SetMinNumLeafs(int n);
    void SetMedNumLeafs(int n);
    void SetMaxMinInterval(float seconds) { m_Max.fMinInterval = seconds; }
    void SetMaxMaxInterval(float seconds) { m_Max.fMaxInterval = seconds; }
    void SetMaxLeavesTime(float seconds) { m_Max.fLeavesTime = seconds; }
    void SetMinMinInterval(float seconds) { m_Min.fMinInterval = seconds; }
    void SetMinMaxInterval(float seconds) { m_Min.fMaxInterval = seconds; }
    void SetMinLeavesTime(float seconds) { m_Min.fLeavesTime = seconds; }
    void SetMedMinInterval(float seconds) { m_Med.fMinInterval = seconds; }
    void SetMedMaxInterval(float seconds) { m_Med.fMaxInterval = seconds; }
    void SetMedLeavesTime(float seconds) { m_Med.fLeavesTime = seconds; }
    const Preset& GetMaxPreset() const { return m_Max; }
    const Preset& GetMinPreset() const { return m_Min; }
    const Preset& GetMedPreset() const { return m_Med; }

    // --- The mix in force -----------------------------------------------------------------------
    int GetCurrentNumLeafs() const { return m_nCurNumLeafs; }
    float GetCurrentMinInterval() const { return m_fCurMinInterval; }
    float GetCurrentMaxInterval() const { return m_fCurMaxInterval; }
    float GetCurrentLeavesTime() const { return m_fCurLeavesTime; }
    float GetElapsedTime() const { return m_fElapsedTime; }
    float GetNextChangeTime() const { return m_fNextChangeTime; }
    float GetNextStartTime() const { return m_fNextStartTime; }

    // --- Movement -------------------------------------------------------------------------------
    void SetAreaSize(float x, float y, float z) { m_AreaSize = D3DXVECTOR3(x, y, z); }
    const D3DXVECTOR3& GetAreaSize() const { return m_AreaSize; }
    // Normalised unless it is zero, which stays zero.
    void SetBaseFallDirection(float x, float y, float z);
    const D3DXVECTOR3& GetBaseFallDirection() const { return m_BaseFallDirection; }
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    void SetMaxSpeed(float speed) { m_fMaxSpeed = speed; }
    void SetScale(float scale) { m_fScale = scale; }
    float GetMinSpeed() const { return m_fMinSpeed; }
    float GetMaxSpeed() const { return m_fMaxSpeed; }
    float GetScale() const { return m_fScale; }

private:
    void Step(float dt, bool startOnTime);
    // The clone name's suffix: the pool's running number, made unique in the scene (another fall cloning the same
    // shapes counts from 0 as well, and the scene refuses a taken name, so the clone would never be drawn).
    std::string FreeCloneSuffix(const GeomObject* shape) const;

    Scene* m_pScene = nullptr;
    Object* m_pDummy = nullptr;
    std::vector<GeomObject*> m_Templates;
    // Each leaf is bound by address to the tuning tree and to its clone's modifier list.
    std::vector<std::unique_ptr<FallingLeaf>> m_Leaves;
    Preset m_Max = {20, 0.5f, 0.5f, 3.0f};
    Preset m_Min = {5, 1.5f, 1.5f, 10.0f};
    Preset m_Med = {10, 0.8f, 0.8f, 20.0f};
    int m_nCurNumLeafs = 0;
    float m_fCurMinInterval = 0.0f;
    float m_fCurMaxInterval = 0.0f;
    float m_fCurLeavesTime = 0.0f;
    float m_fNextChangeTime = -1.0f;
    float m_fElapsedTime = 0.0f;
    float m_fNextStartTime = 0.0f;
    D3DXVECTOR3 m_AreaSize = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_BaseFallDirection = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    // Bound to the tree once SetTuning gave one.
    std::unique_ptr<LeafFallNoiseValues> m_pNoiseValues;
    float m_fMinSpeed = 0.0f;
    float m_fMaxSpeed = 0.0f;
    float m_fScale = 1.0f;
};
