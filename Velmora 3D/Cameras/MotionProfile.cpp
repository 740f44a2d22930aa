// Planning and replay of a MotionProfile's segments.
#include "Cameras/MotionProfile.h"

#include "Utils/Log.h"

#include <algorithm>
#include <cmath>

// Turns a move into timed segments and plays them back against elapsed time. MoveTo replaces the
// queue through Plan, which sizes the segments with the constant-acceleration formulas. Update
// then feeds seconds to UpdateFrontSegment until the time or the queue runs out. m_Elapsed counts
// the seconds spent in the front segment only, so whatever clears the queue for a new move also
// zeroes it.
float SignOf(float x)
{
    return x >= 0 ? 1.0f : -1.0f;
}

float TimeForSpeedChange(float from, float to, float rate)
{
    return std::fabs(to - from) / rate;
}

// Comes from v² = u² + 2as; fabs makes speeding up and braking alike. From 2 to 0 at rate 1 takes
// 4 / 2 = 2 units.
float DistanceForSpeedChange(float from, float to, float rate)
{
    return std::fabs((to * to - from * from) / (2 * rate));
}

// The rates are stored unchecked and must be above 0, because Plan divides by them.
MotionProfile::MotionProfile(float position, float maxSpeed, float acceleration, float deceleration)
    : m_Target(position), m_Position(position), m_MaxSpeed(maxSpeed), m_Acceleration(acceleration),
      m_Deceleration(deceleration)
{ }

void MotionProfile::SetPosition(float position)
{
    m_Position = m_Target = position;
    m_Elapsed = 0;
    m_Direction = 1;
    m_Segments.clear();
}

void MotionProfile::Stop()
{
    m_Target = m_Position;
    m_Elapsed = 0;
    m_Direction = 1;
    m_Segments.clear();
}

void MotionProfile::SetMaxSpeed(float maxSpeed)
{
    m_MaxSpeed = maxSpeed;
    Stop();
}

void MotionProfile::SetAcceleration(float acceleration)
{
    // Written as a negated test so that NaN is refused along with zero and negative rates.
    if (!(acceleration > 0)) return;
    m_Acceleration = acceleration;
    Stop();
}

void MotionProfile::SetDeceleration(float deceleration)
{
    if (!(deceleration > 0)) return;
    m_Deceleration = deceleration;
    Stop();
}

void MotionProfile::Plan(float from, float speed, float to)
{
    const float distance = std::fabs(to - from), sign = SignOf(to - from);
    const float a = m_Acceleration, d = m_Deceleration, vmax = m_MaxSpeed;
    // Too close to do anything but brake, so a single segment is enough.
    if (distance <= DistanceForSpeedChange(speed, 0, d)) {
        m_Segments.emplace_back(MotionSegment::Decelerate, std::fabs(0 - speed) / d, sign);
        return;
    }
    const float full = DistanceForSpeedChange(speed, vmax, a) + DistanceForSpeedChange(vmax, 0, d);
    if (distance > full) {
        m_Segments.emplace_back(MotionSegment::Accelerate, std::fabs(vmax - speed) / a, sign);
        m_Segments.emplace_back(MotionSegment::Constant, std::max(0.0f, (distance - full) / vmax), sign);
        m_Segments.emplace_back(MotionSegment::Decelerate, std::fabs(0 - vmax) / d, sign);
    } else {
        // The top speed is out of reach, so solve (p² - v²) / 2a + p² / 2d = distance for the peak
        // p. With a = d = 1, v = 0 and distance 1, p = sqrt(2 / 2) = 1: one second up, one second
        // down.
        const float peak = std::sqrt((2 * distance * a + speed * speed) / (a / d + 1));
        m_Segments.emplace_back(MotionSegment::Accelerate, std::fabs(peak - speed) / a, sign);
        m_Segments.emplace_back(MotionSegment::Decelerate, std::fabs(0 - peak) / d, sign);
    }
}

void MotionProfile::MoveTo(float target)
{
    // Repeating the same target each frame must not restart the running plan.
    if (target == m_Target) return;
    // Without a top speed the cruise would last for ever and the value never arrive: refuse the move.
    if (!(m_MaxSpeed > 0)) {
        LogPrintf(&MainLog, "MotionProfile: no move to %g, the maximum speed %g is not above 0\n", double(target),
                double(m_MaxSpeed));
        return;
    }
    m_Target = target;
    m_Elapsed = 0;
    m_Segments.clear();
    const float p = m_Position, v = m_Speed;
    if (v != 0) {
        const float braking = DistanceForSpeedChange(v, 0, m_Deceleration);
        if (std::fabs(target - p) <= braking || SignOf(target - p) != m_Direction) {
            // The target is behind or inside the braking distance, so stop first and then plan
            // from rest. At p = 0, v = 2, d = 1 and target 1, the stop is at 2 and the second plan
            // runs back by 1.
            const float stop = p + braking * m_Direction;
            Plan(p, v, stop);
            Plan(stop, 0, target);
        } else {
            Plan(p, v, target);
        }
    } else {
        Plan(p, 0, target);
    }
}

void MotionProfile::UpdateFrontSegment(float& dt)
{
    // Copied, because pop_front below destroys the original while its type and direction are still
    // needed.
    const MotionSegment segment = m_Segments.front();
    float step;
    if (m_Elapsed + dt >= segment.duration) {
        step = segment.duration - m_Elapsed;
        m_Elapsed = 0;
        m_Segments.pop_front();
        dt = std::max(dt - step, 0.0f);
    } else {
        step = dt;
        m_Elapsed += dt;
        dt = 0;
    }
    m_Direction = segment.direction;
    switch (segment.type) {
    case MotionSegment::Accelerate:
        m_Speed = std::min(m_MaxSpeed, m_Speed + step * m_Acceleration);
        m_Position += m_Speed * m_Direction * step;
        break;
    case MotionSegment::Decelerate:
        m_Speed = std::max(0.0f, std::min(m_MaxSpeed, m_Speed - step * m_Deceleration));
        m_Position += m_Speed * m_Direction * step;
        break;
    case MotionSegment::Constant: m_Position += m_Direction * m_Speed * step; break;
    default: break;
    }
}

void MotionProfile::Update(float dt)
{
    while (dt != 0 && !m_Segments.empty()) UpdateFrontSegment(dt);
}
