// Object: the base of every scene object (geometry objects, lights, cameras and
// the scene root). It holds its place in the tree, its local and world
// matrices, the key-frame matrix track read from the scene file and the
// per-frame modifiers, and re-orients billboards toward the active camera.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scene/SceneLimits.h"
#include "Utils/Timer.h"

namespace ScenePack {
class ObjectProperties;
class Matrix;
} // namespace ScenePack

class Camera;
class CDebugInfo;
class CLog;
class ObjectModifier;

class Object {
public:
    // Type codes of GetType; scene look-ups take Any for every kind.
    enum Type { GeomObjectType = 0, LightType = 1, CameraType = 2, PlainType = 3, Any = 3 };

    // One animation event: called with (value, object, track time in seconds).
    typedef std::function<void(int32_t, Object*, float)> EventCallback;

    // Key frame record of GetFirstMatrixFrame.
    struct MatrixFrame {
        float time;
        D3DXMATRIX matrix;
    };

    explicit Object(const ScenePack::ObjectProperties& record);
    explicit Object(const std::string& name);
    // A clone: shares the key track, has no children and no modifiers, and
    // hangs under the source's parent.
    Object(const Object& source, const std::string& name);
    Object& operator=(const Object&) = delete;

    // The matrices are handled with 16-byte vector operations.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    virtual int GetType() const { return PlainType; }
    virtual bool IsRenderable() const { return false; }
    virtual bool IsTransparent() const { return false; }
    // Three slots no object type fills and nothing calls; kept so that the operations' order stays the tree's.
    virtual void Hook3(int32_t) { }
    virtual void Hook4(int32_t) { }
    virtual void Hook5(int32_t) { }
    virtual void UpdateWorldMatrix(const D3DXMATRIX& parentWorld);
    virtual void UpdateAnimation() { }
    virtual ~Object();
    virtual bool IsVisible() const { return true; }
    // The translation row of the world matrix, read in place.
    virtual const D3DXVECTOR3* GetPosition() const;
    virtual const D3DXVECTOR3* GetLocalPosition() const;
    virtual void Invalidate();
    virtual bool SetShowDebugInfo(bool show);
    virtual bool GetShowDebugInfo() const { return m_bShowDebugInfo; }

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }

    // --- Tree ---------------------------------------------------------------
    // Refuses (with a log line) a child that is this object or one of its
    // ancestors: a cycle would make every walk of the tree endless. A child
    // whose subtree would reach deeper than kMaxObjectDepth here hangs under the top
    // of this object's tree instead (one log line); one too tall even there
    // is refused.
    bool AddChild(Object* child);
    // Whether child may hang under this object, neither closing a loop nor
    // reaching deeper than kMaxObjectDepth; logs the refusal.
    bool CanAdopt(const Object* child) const;
    // The levels above this object: 0 for the top of a tree.
    int GetDepth() const;
    // The levels below this object (0 without children), counted no further than limit + 1.
    int GetSubtreeHeight(int limit) const;
    // Also clears the child's parent link, so the child can be attached again
    // after its old parent is gone.
    void RemoveChild(Object* child);
    Object* GetParent() const { return m_pParent; }
    const std::string& GetParentName() const { return m_strParentName; }
    const std::vector<Object*>& GetChildren() const { return m_Children; }
    bool HasChildren() const { return m_bHasChildren; }
    void UpdateHierarchy();
    void PrintTree(const std::string& prefix) const;

    // --- Matrices -----------------------------------------------------------
    const D3DXMATRIX& GetLocalMatrix() const { return m_Local; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_World; }
    void SetLocalMatrix(const D3DXMATRIX& m) { m_Local = m; }
    void SetWorldMatrix(const D3DXMATRIX& m);
    void SetLocalPosition(float x, float y, float z);
    void SetStatic(bool bStatic) { m_bStatic = bStatic; }
    bool IsStatic() const { return m_bStatic; }
    float GetDistanceTo(float x, float y, float z) const;
    float GetLocalDistanceTo(float x, float y, float z) const;

    // --- Matrix animation (window times in milliseconds) -----------------------
    void StartAnimation(uint32_t startMs, uint32_t endMs, float speed, int32_t playCount, bool recursive,
            bool returnToStart, float clockStartMs);
    void StartAnimationBlended(uint32_t startMs, uint32_t endMs, float speed, float blendTime, int32_t playCount,
            bool recursive, bool returnToStart, float clockStartMs);
    void SetAnimationSpeed(float speed);
    float GetAnimationSpeed();
    bool IsAnimationStarted(bool recursive) const;
    void SetStartAnimationFromParent(bool follow, bool recursive);
    float GetAnimationTimeMs();
    float GetAnimationProgress();
    D3DXMATRIX GetMatrixAtTime(float seconds) const;
    bool HasMatrixAnimation() const { return m_pKeyMatrices->size() >= 2; }
    size_t GetMatrixFrameCount() const { return m_pKeyMatrices->size(); }
    const MatrixFrame* GetFirstMatrixFrame() const;
    void AddMatrixFrame(int32_t timeMs, const D3DXMATRIX& matrix);
    void ClearMatrixFrames();
    void MakeKeyFramesUnique();
    void SetReversed(bool reversed);
    bool IsReversed() const { return m_bReversed; }
    float GetFrameTime() const { return m_fFrameTime; }
    int32_t GetAnimationStart() const { return m_nAnimStart; }
    uint32_t GetAnimationEnd() const { return m_nAnimEnd; }
    void AddAnimationEvent(float seconds, const EventCallback& callback, int32_t value);
    void AddKeyCallback(int32_t keyIndex, const std::function<void()>& callback);
    // The step-table entries the record's key track takes (0 when its times are not usable), so that a loader can
    // weigh a whole file's tracks before building any.
    static size_t CountKeySteps(const ScenePack::ObjectProperties& record);
    // The step table and key times the track was built with (for checks).
    const std::vector<int32_t>& GetStepTable() const { return m_StepTable; }
    float GetStepDuration() const { return m_fStepDuration; }
    const std::vector<float>& GetKeyTimes() const { return *m_pKeyTimes; }
    const std::vector<D3DXMATRIX>& GetKeyMatrices() const { return *m_pKeyMatrices; }

    // --- Modifiers --------------------------------------------------------------
    void AddModifier(ObjectModifier* modifier) { m_Modifiers.push_back(modifier); }
    void QueueModifier(ObjectModifier* modifier) { m_QueuedModifiers.push_back(modifier); }
    void RemoveModifier(ObjectModifier* modifier);
    int GetModifierCount() const { return int(m_Modifiers.size()); }
    ObjectModifier* GetModifier(int index) const;
    ObjectModifier* FindModifier(const std::string& name, int index) const;

    // --- Billboards ---------------------------------------------------------------
    bool IsBillboard() const { return m_bBillboard; }
    void SetBillboard(bool billboard) { m_bBillboard = billboard; }
    bool IsAxialBillboard() const { return m_bAxialBillboard; }
    void SetAxialBillboard(bool axial) { m_bAxialBillboard = axial; }
    bool IsCameraUpBillboard() const { return m_bCameraUpBillboard; }

    // The camera billboards turn to; the scene publishes its active camera here
    // once per frame.
    static void SetCurrentCamera(Camera* camera) { s_pCurrentCamera = camera; }
    static Camera* GetCurrentCamera() { return s_pCurrentCamera; }

protected:
    void EvaluateAnimation();
    void DrawDebugInfo();
    // The name of an object outside the view, drawn at once at the border it lies beyond.
    void DrawNameAtBorder(CDebugInfo* overlay, const D3DXVECTOR3& screen, const D3DVIEWPORT9& viewport) const;
    // This object alone moves again (its static flag was just cleared).
    virtual void OnStaticCleared() { }

private:
    // Whether child is this object or one of its ancestors; logs it.
    bool ClosesLoop(const Object* child) const;
    void BuildKeyTrack(const ScenePack::ObjectProperties& record);
    void ApplyBillboard();
    void StartWindow(
            uint32_t startMs, uint32_t endMs, float speed, int32_t playCount, bool returnToStart, float clockStartMs);
    void AfterStart();
    float WindowTime();
    int KeyAt(float trackTime) const;

    static Camera* s_pCurrentCamera;

protected:
    D3DXMATRIX m_Local;
    D3DXMATRIX m_World;

private:
    D3DXMATRIX m_BlendStart;
    bool m_bRunning = false;
    int32_t m_nPlayCount = 0;
    float m_fWindowDuration = 0.0f;
    float m_fWindowStart = 0.0f;
    bool m_bReturnToStart = false;
    float m_fLastClockTime = 0.0f;
    CLocalTimer m_Clock;
    bool m_bFollowParent = true;
    bool m_bBlending = false;
    float m_fBlendTime = 0.0f;
    std::vector<Object*> m_Children;
    bool m_bStatic = false;
    std::string m_strName;
    std::vector<ObjectModifier*> m_Modifiers;
    std::vector<ObjectModifier*> m_QueuedModifiers;
    Object* m_pParent = nullptr;
    std::string m_strParentName;
    int32_t m_nAnimStart = 0;
    uint32_t m_nAnimEnd = 0;
    std::shared_ptr<std::vector<D3DXMATRIX>> m_pKeyMatrices;
    std::shared_ptr<std::vector<float>> m_pKeyTimes;
    float m_fStepDuration = 0.0f;
    std::vector<int32_t> m_StepTable;
    std::vector<std::pair<int32_t, std::function<void()>>> m_KeyCallbacks;
    bool m_bHasChildren = false;
    bool m_bBillboard = false;
    bool m_bAxialBillboard = false;
    bool m_bCameraUpBillboard = false;
    float m_fFrameTime = 0.0f;
    float m_fLastAnimationTime = 0.0f;
    struct AnimationEvent {
        float time;
        EventCallback callback;
        int32_t value;
    };
    std::vector<AnimationEvent> m_Events;
    bool m_bReversed = false;
    bool m_bShowDebugInfo = false;
};

// out = a * (1 - t) + b * t, element by element.
void MatrixLerp(const D3DXMATRIX& a, const D3DXMATRIX& b, float t, D3DXMATRIX* out);
void PrintMatrix(CLog* log, const D3DXMATRIX& m);
void DecomposeMatrix(const D3DXMATRIX& m, D3DXMATRIX* translation, D3DXMATRIX* scale, D3DXMATRIX* rotation);
// The 16 values of a matrix record; identity (and false) when the record does
// not hold at least 16 values.
bool ReadMatrixRecord(const ScenePack::Matrix& record, D3DXMATRIX* out);
