// A constant-speed turn of an object about one axis, on its own clock that
// starts at a random phase; the rotating scene objects use it.
#pragma once

#include "Scene/ObjectModifier.h"
#include "Utils/Timer.h"

class CRotationModifier : public ObjectModifier {
public:
    enum Axis { AxisX = 0, AxisY = 1, AxisZ = 2 };
    // 0: about the object's own axis; 1: about the world axis through the
    // origin; 2: about the axis of the parent's frame, after the local matrix.
    enum Mode { ModeOwnAxis = 0, ModeWorldAxis = 1, ModeParentAxis = 2 };

    CRotationModifier();

    void Apply(Object* object) override;
    const std::string& GetName() const override;

    // Radians per second; a negligible speed stops the turn.
    void SetSpeed(float fSpeed);
    float GetSpeed() const { return m_fSpeed; }
    void Stop() { m_bStopped = true; }
    void Resume() { m_bStopped = false; }
    bool IsStopped() const { return m_bStopped; }
    void Reset() { m_Timer.SetTime(0.0f); }
    // The next Apply turns by this angle (plus the time run since).
    void SetAngle(float fAngle);
    float GetAngle() const { return static_cast<float>(m_dAngle); }
    void SetAxis(int nAxis) { m_nAxis = nAxis; }
    void SetMode(int nMode) { m_nMode = nMode; }

private:
    CLocalTimer m_Timer;
    float m_fSpeed = 0.0f;
    double m_dAngle = 0.0;
    int m_nAxis = AxisZ;
    int m_nMode = ModeWorldAxis;
    bool m_bStopped = false;
};
