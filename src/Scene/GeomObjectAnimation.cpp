// GeomObject: the mesh-frame animation (window, loops, current key frame and
// blend, events) and the per-frame morph of the meshes.
#include "Scene/GeomObject.h"

#include <cmath>

#include "Scene/Mesh.h"
#include "Scene/SoftwareMesh.h"

// Plays mesh key-frame animation: a timer gives a position inside a time window, that position
// becomes a key index and a blend factor, and the meshes are morphed between two frames.
// StartMeshAnimation opens the window in milliseconds, and seconds are used from there on.
// UpdateAnimation then does the work of a frame: it asks GetCurrentFrame for the position, fires
// the events passed since the last update and morphs. Key times must be in place before a start,
// or the start is ignored.
MeshFrameAnimation::MeshFrameAnimation() : m_Timer(1.0f, float(GetGlobalTimer()->GetTime()), GetGlobalTimer()) { }

void MeshFrameAnimation::Start(
        float start, float end, float timeOffset, float speed, int32_t loopCount, bool resetAtEnd)
{
    // A zero-length window would make the fmod in GetCurrentFrame return NaN.
    if (m_KeyTimes.size() < 2 || start == end) return;
    m_nLoopCount = loopCount;
    m_fDuration = end - start;
    m_fStart = start;
    m_Timer.SetSpeed(speed);
    m_bResetAtEnd = resetAtEnd;
    m_bPlaying = true;
    m_Timer.SetTime(timeOffset);
}

// Not a pure query: once the loops are used up, it is this call that stops playback. While stopped
// it sets only the index, so callers must initialise blend and time themselves.
void MeshFrameAnimation::GetCurrentFrame(int32_t* index, float* blend, float* time)
{
    *index = 0;
    if (!m_bPlaying) return;
    const float t = float(m_Timer.GetTime());
    const float d = m_fDuration;
    const float r = std::fmod(t, d);
    float w;
    if (m_nLoopCount == -1) {
        w = r;
    } else if (std::floor(t / d) < float(m_nLoopCount)) {
        w = r;
    } else {
        m_bPlaying = false;
        w = m_bResetAtEnd ? 0.0f : d;
    }
    w += m_fStart;
    if (time) *time = w;

    int32_t resultIndex = 0;
    float resultBlend = 0.0f;
    const std::vector<float>& k = m_KeyTimes;
    const int32_t n = int32_t(k.size());
    const int32_t last = n - 1;
    if (n >= 2 && k[size_t(last)] != k[0]) {
        // First guess, exact for evenly spaced keys. For keys 0, 1, 2, 10 and w = 3 it is int(3 *
        // 3 / 10) = 0; the walk below then moves up to index 2 with blend 1/8.
        int32_t m = int32_t((w - k[0]) * float(last) / (k[size_t(last)] - k[0]));
        if (m < 0 || m > last) {
            // Outside the key times: the first frame.
        } else if (m == last) {
            // The last key is reported as the end of the last pair, so index + 1 stays a valid
            // frame.
            resultIndex = last - 1;
            resultBlend = 1.0f;
        } else {
            int step = 1;
            if (w < k[size_t(m)]) {
                step = -1;
                --m;
            }
            while (m >= 0 && m < last) {
                if (k[size_t(m)] <= w && w <= k[size_t(m + 1)]) {
                    resultIndex = m;
                    resultBlend = (w - k[size_t(m)]) / (k[size_t(m + 1)] - k[size_t(m)]);
                    break;
                }
                m += step;
            }
        }
    }
    if (blend) *blend = resultBlend;
    *index = resultIndex;
}

void GeomObject::StartMeshAnimation(
        uint32_t startMs, uint32_t endMs, uint32_t offsetMs, float speed, int32_t loopCount, bool resetAtEnd)
{
    // Start returns nothing, so its refusals are tested here first; otherwise a rejected window
    // would still change the vertex buffers.
    if (m_Animation.GetKeyTimeCount() < 2 || startMs >= endMs) return;
    m_Animation.Start(
            float(startMs) * 0.001f, float(endMs) * 0.001f, float(offsetMs) * 0.001f, speed, loopCount, resetAtEnd);
    if (IsStatic()) Invalidate();
    for (const MeshRef& mesh : m_Meshes)
        mesh.Get()->SetVertexBufferUsage(mesh.Get()->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
}

float GeomObject::GetMeshAnimationProgress()
{
    int32_t index = 0;
    float time = 0.0f;
    m_Animation.GetCurrentFrame(&index, nullptr, &time);
    const float duration = m_Animation.GetDuration();
    if (duration == 0.0f) return 0.0f;
    const float progress = time / duration;
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

int32_t GeomObject::GetMeshAnimationFrameTime()
{
    int32_t index = 0;
    m_Animation.GetCurrentFrame(&index, nullptr, nullptr);
    const std::vector<float>& keys = m_Animation.GetKeyTimes();
    return size_t(index) < keys.size() ? int32_t(keys[size_t(index)]) : 0;
}

// The time is on the key-time scale, not relative to the window start. Events due in the same
// update fire in the order they were added.
void GeomObject::AddAnimationEvent(float seconds, const MeshEventCallback& callback, int32_t value)
{
    m_Events.push_back(MeshEvent {seconds, callback, value});
}

// Appended without sorting. UpdateAnimation uses an index into the key times to pick from this
// list, so both must keep the same order.
void GeomObject::AddKeyFrame(uint32_t timeMs, const std::vector<SoftwareMeshRef>& meshes)
{
    KeyFrame key;
    key.time = float(timeMs) * 0.001f;
    key.meshes = meshes;
    m_KeyFrames.push_back(key);
}

int32_t GeomObject::GetFirstKeyFrameTime() const
{
    return m_KeyFrames.empty() ? 0 : int32_t(m_KeyFrames.front().time * 1000.0f);
}

int32_t GeomObject::GetLastKeyFrameTime() const
{
    return m_KeyFrames.empty() ? 0 : int32_t(m_KeyFrames.back().time * 1000.0f);
}

void GeomObject::UpdateAnimation()
{
    if (IsStatic() || !m_Animation.IsPlaying()) return;
    int32_t index = 0;
    float blend = 0.0f, w = 0.0f;
    m_Animation.GetCurrentFrame(&index, &blend, &w);
    const float start = m_Animation.GetStart(), end = start + m_Animation.GetDuration();
    const float p = m_fPreviousAnimationTime;
    for (const MeshEvent& event : m_Events) {
        const float t = event.time;
        if (t < start || t > end) continue;
        // Forward play fires events in (p, w]. After a wrap from p = 0.9 to w = 0.1, events at
        // 0.95 and 0.05 fire and one at 0.5 does not.
        if ((w > p && t > p && w >= t) || (p > w && (t > p || w >= t)) || w == t) event.callback(event.value, this, w);
    }
    m_fPreviousAnimationTime = w;
    if (size_t(index) + 1 >= m_KeyFrames.size()) return;
    const KeyFrame& from = m_KeyFrames[size_t(index)];
    const KeyFrame& to = m_KeyFrames[size_t(index) + 1];
    // Frames with fewer meshes than the object, or meshes with fewer vertices, are skipped.
    for (size_t j = 0; j < to.meshes.size() && j < from.meshes.size() && j < m_Meshes.size(); ++j)
        m_Meshes[j].Get()->MorphVertices(*from.meshes[j].Get(), *to.meshes[j].Get(), blend);
}
