// The three-axis noise generator: lazily fixed start offsets, strength or
// range mapping per axis and a timed fade of the overall scale.
#include "Scene/NoiseCoord.h"

#include "Scene/PerlinNoise.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Produces a three-axis noise vector from three timers, an optional position and a fading overall
// scale. The setters only store parameters and switch axes on; Evaluate does the work, taking one
// noise sample per enabled axis, mapping it by strength or range, and multiplying by the scale.
// The result goes into a vector shared by all generators.
constexpr float EnableLimit = 1e-6f;
// Shorter durations count as immediate, which also keeps 1 / fDuration from dividing by zero.
constexpr float InstantFade = 1.1920929e-7f;

bool Significant(float x)
{
    return std::fabs(x) > EnableLimit;
}

D3DXVECTOR3 g_NoiseResult(0.0f, 0.0f, 0.0f);

} // namespace

// FLT_MIN marks the current start offset as not yet fixed; the first Evaluate replaces it with the
// default offset.
CNoiseCoord::CNoiseCoord()
    : m_TimerX(1.0f, 0.0f, GetGlobalTimer()), m_TimerY(1.0f, 0.0f, GetGlobalTimer()),
      m_TimerZ(1.0f, 0.0f, GetGlobalTimer()), m_CurrentStartOffset(FLT_MIN, FLT_MIN, FLT_MIN),
      m_Position(0.0f, 0.0f, 0.0f), m_PositionScale(0.0f, 0.0f, 0.0f), m_DefaultStartOffset(0.0f, 0.0f, 0.0f),
      m_Strength(0.0f, 0.0f, 0.0f), m_RangeMinimum(0.0f, 0.0f, 0.0f), m_FadeTimer(1.0f, 0.0f, GetGlobalTimer())
{ }

void CNoiseCoord::SetFrequency(float x, float y, float z)
{
    m_TimerX.SetSpeed(x);
    m_TimerY.SetSpeed(y);
    m_TimerZ.SetSpeed(z);
}

void CNoiseCoord::GetFrequency(D3DXVECTOR3* pOut)
{
    *pOut = D3DXVECTOR3(static_cast<float>(m_TimerX.GetSpeed()), static_cast<float>(m_TimerY.GetSpeed()),
            static_cast<float>(m_TimerZ.GetSpeed()));
}

void CNoiseCoord::SetStrength(float x, float y, float z)
{
    m_bSigned = true;
    m_bRangeMode = false;
    m_Strength = D3DXVECTOR3(x, y, z);
    for (int axis = 0; axis < 3; ++axis)
        if (Significant(m_Strength[axis])) m_AxisEnabled[axis] = true;
}

void CNoiseCoord::SetRange(const D3DXVECTOR3& maximum, const D3DXVECTOR3& minimum)
{
    m_bSigned = false;
    m_bRangeMode = true;
    // In range mode m_Strength holds the maximum, so GetStrength then returns that.
    m_Strength = maximum;
    m_RangeMinimum = minimum;
    for (int axis = 0; axis < 3; ++axis)
        if (Significant(maximum[axis]) || Significant(minimum[axis])) m_AxisEnabled[axis] = true;
}

void CNoiseCoord::FadeTo(float fTarget, float fDuration)
{
    if (fDuration < InstantFade) {
        m_fScale = fTarget;
        return;
    }
    // Starting from the current scale lets a new fade take over from a running one without a jump.
    m_fFadeStart = m_fScale;
    m_fFadeTarget = fTarget;
    m_bFading = true;
    m_FadeTimer.SetTime(0.0f);
    // The timer runs from 0 to 1 over the duration: for 4 seconds the speed is 0.25, so after 2
    // seconds it reads 0.5.
    m_FadeTimer.SetSpeed(1.0f / fDuration);
}

float CNoiseCoord::SampleNoise(Sample& last, float x, float y, float z)
{
    // The same bits give the same noise; compared as bits, a zero of the other sign is sampled anew.
    const float at[3] = {x, y, z};
    // Until taken is set, the stored place and noise hold no sample, so the flag is tested first.
    if (last.taken && std::memcmp(last.at, at, sizeof(at)) == 0) return last.noise;
    std::memcpy(last.at, at, sizeof(at));
    last.noise = PerlinNoise(x, y, z);
    last.taken = true;
    return last.noise;
}

const D3DXVECTOR3& CNoiseCoord::Evaluate()
{
    if (m_CurrentStartOffset.x == FLT_MIN) m_CurrentStartOffset = m_DefaultStartOffset;

    const float tx = static_cast<float>(m_TimerX.GetTime()) + m_CurrentStartOffset.x;
    const float ty = static_cast<float>(m_TimerY.GetTime()) + m_CurrentStartOffset.y;
    const float tz = static_cast<float>(m_TimerZ.GetTime()) + m_CurrentStartOffset.z;
    // The position scale starts at zero, so position has no effect on the noise until a scale is
    // set.
    const D3DXVECTOR3 p(
            m_Position.x * m_PositionScale.x, m_Position.y * m_PositionScale.y, m_Position.z * m_PositionScale.z);

    D3DXVECTOR3 v(0.0f, 0.0f, 0.0f);
    // Each axis passes its time as a different argument, so the three follow different lines
    // through the noise even at equal frequencies.
    if (m_AxisEnabled[0]) v.x = SampleNoise(m_LastSamples[0], p.y, p.z, tx);
    if (m_AxisEnabled[1]) v.y = SampleNoise(m_LastSamples[1], p.x, ty, p.z);
    if (m_AxisEnabled[2]) v.z = SampleNoise(m_LastSamples[2], tz, p.x, p.y);

    // The [0, 1] mapping applies to every axis, so a disabled one yields 0.5.
    if (!m_bSigned)
        for (int axis = 0; axis < 3; ++axis) v[axis] = (v[axis] + 1.0f) * 0.5f;

    for (int axis = 0; axis < 3; ++axis) {
        if (!m_AxisEnabled[axis]) continue;
        // With a range of 2 to 6, raw noise of 0 has become 0.5 above and gives 2 + 4 * 0.5 = 4.
        if (m_bRangeMode)
            v[axis] = m_RangeMinimum[axis] + (m_Strength[axis] - m_RangeMinimum[axis]) * v[axis];
        else
            v[axis] *= m_Strength[axis];
    }

    if (m_bFading) {
        const float f = static_cast<float>(m_FadeTimer.GetTime());
        if (f < 1.0f) {
            // Fading from 1 to 0, a timer reading of 0.25 gives a scale of 0.75.
            m_fScale = m_fFadeStart + f * (m_fFadeTarget - m_fFadeStart);
        } else {
            m_fScale = m_fFadeTarget;
            m_bFading = false;
        }
    }

    g_NoiseResult = v * m_fScale;
    return g_NoiseResult;
}
