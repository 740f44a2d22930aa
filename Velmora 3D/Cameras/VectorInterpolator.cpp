// The eased point interpolator of the camera moves.
#include "Cameras/VectorInterpolator.h"

#include "Cameras/CosineInterpolate.h"

#include <algorithm>

// Eases a point along one segment at a time. Begin freezes the current point and m_End as the
// segment, and Advance moves along it until the duration is used up. The setters go through Reset,
// so configure first and call Begin afterwards.
float LerpFloat(float t, float a, float b)
{
    return (1.0f - t) * a + t * b;
}

VectorInterpolator::VectorInterpolator(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float duration)
    : m_Start(start), m_End(end), m_fDuration(duration)
{
    Reset();
}

void VectorInterpolator::SetStart(const D3DXVECTOR3& start)
{
    m_Start = start;
    Reset();
}

void VectorInterpolator::SetEnd(const D3DXVECTOR3& end)
{
    m_End = end;
    Reset();
}

void VectorInterpolator::SetDuration(float duration)
{
    m_fDuration = duration;
    Reset();
}

void VectorInterpolator::Reset()
{
    m_Current = m_SegmentStart = m_SegmentEnd = m_Start;
    m_fElapsed = m_fDuration;
}

void VectorInterpolator::Begin()
{
    if (m_Current == m_End || m_SegmentEnd == m_End) return;
    m_SegmentEnd = m_End;
    m_SegmentStart = m_Current;
    m_fElapsed = 0.0f;
}

float VectorInterpolator::Advance(float seconds)
{
    if (!IsMoving()) return seconds;
    // With 14 of 15 seconds elapsed, advancing by 3 returns 2 unused.
    const float unused = std::max(0.0f, m_fElapsed + seconds - m_fDuration);
    m_fElapsed = std::min(m_fElapsed + seconds, m_fDuration);
    // Tested before dividing: a zero duration jumps to the end.
    if (m_fElapsed >= m_fDuration) {
        // Assigned rather than interpolated, since IsMoving compares for exact equality.
        m_Current = m_SegmentEnd;
        return unused;
    }
    CosineInterpolate(&m_Current, &m_SegmentStart, &m_SegmentEnd, m_fElapsed / m_fDuration);
    return 0.0f;
}
