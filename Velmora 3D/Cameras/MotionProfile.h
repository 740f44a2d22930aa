// MotionProfile: moves one scalar towards a target like a vehicle (accelerate to a top speed, cruise, brake to stop
// on the target), planned once as a queue of timed segments and replayed for the time that passes.
#pragma once

#include <deque>

struct MotionSegment {
    enum Type { Accelerate = 0, Decelerate = 1, Constant = 2 };

    MotionSegment(int type, float duration, float direction) : type(type), duration(duration), direction(direction) { }

    int type;
    float duration;  // seconds
    float direction; // +1 or -1
};

float SignOf(float x);
float TimeForSpeedChange(float from, float to, float rate);
float DistanceForSpeedChange(float from, float to, float rate);

class MotionProfile {
public:
    MotionProfile() = default;
    MotionProfile(float position, float maxSpeed, float acceleration, float deceleration);

    void SetPosition(float position);
    void Stop();
    void SetMaxSpeed(float maxSpeed);
    void SetAcceleration(float acceleration);
    void SetDeceleration(float deceleration);

    void MoveTo(float target);
    void Update(float dt);
    // Replays at most the rest of the front segment (one must exist) and leaves the unused seconds in dt.
    void UpdateFrontSegment(float& dt);

    float GetPosition() const { return m_Position; }
    float GetTarget() const { return m_Target; }
    float GetSpeed() const { return m_Speed; }
    bool IsMoving() const { return !m_Segments.empty(); }
    bool IsStopped() const { return m_Segments.empty(); }
    void ClearSegments() { m_Segments.clear(); }
    const std::deque<MotionSegment>& GetSegments() const { return m_Segments; }

private:
    void Plan(float from, float speed, float to);

    std::deque<MotionSegment> m_Segments;
    float m_Elapsed = 0;
    float m_Direction = 1;
    float m_Target = 0;
    float m_Position = 0;
    float m_Speed = 0;
    float m_MaxSpeed = 0;
    float m_Acceleration = 1;
    float m_Deceleration = 1;
};
