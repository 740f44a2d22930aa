// CameraSwitcher: moves the woodland's camera between the scene's fixed viewpoints. It rests at one for a random
// while, then glides with a cosine ease to another chosen by least use, its look-at point gliding between the two
// viewpoints' targets in the same time.
#pragma once

#include "Woodland/RandomSelector.h"
#include "Cameras/CamerasValues.h"
#include "Cameras/VectorInterpolator.h"

#include <string>
#include <utility>
#include <vector>

class Camera;
class Object;

class CameraSwitcher {
public:
    // A viewpoint camera and the object it looks at.
    typedef std::pair<Camera*, Object*> Viewpoint;

    void AddCamera(Camera* camera, Object* target) { m_Viewpoints.Add(Viewpoint(camera, target)); }
    void SetCamera(Camera* camera) { m_pCamera = camera; }
    Camera* GetCamera() const { return m_pCamera; }
    // Reads the move time and the rest range and brings both interpolators to rest at their start points.
    void Init(TuningControl& tuning);
    // One frame: rest, or move, or (arrived) choose the next viewpoint. Without a viewpoint nothing moves.
    void Update(float dt);
    // The camera may not travel between the groups a and b, in either direction.
    void AddForbiddenTransition(int a, int b);
    bool IsForbiddenTransition(const Camera* a, const Camera* b) const;

    int GetViewpointCount() const { return m_Viewpoints.GetCount(); }
    const Viewpoint& GetFrom() const { return m_From; }
    const Viewpoint& GetTo() const { return m_To; }
    float GetWait() const { return m_fWait; }
    float GetWaitMin() const { return m_fWaitMin; }
    float GetWaitMax() const { return m_fWaitMax; }
    const VectorInterpolator& GetPositionInterpolator() const { return m_Position; }
    const VectorInterpolator& GetTargetInterpolator() const { return m_Target; }

private:
    void StartTransition();
    Viewpoint PickNext(const Camera* from);
    void DrawWait();

    Camera* m_pCamera = nullptr;
    RandomSelector<Viewpoint> m_Viewpoints;
    Viewpoint m_From = Viewpoint(nullptr, nullptr);
    Viewpoint m_To = Viewpoint(nullptr, nullptr);
    VectorInterpolator m_Position;
    VectorInterpolator m_Target;
    float m_fWait = 0.0f;
    float m_fWaitMin = 5.0f;
    float m_fWaitMax = 10.0f;
    std::vector<std::pair<std::string, std::string>> m_ForbiddenTransitions;
    CameraSwitcherValues m_Values;
};
