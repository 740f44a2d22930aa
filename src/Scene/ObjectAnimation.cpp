// Object: the key-frame matrix track (built on a regular step grid so the key
// in force is one table look-up away) and its playback.
#include "Scene/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Scene.pb/Scene.pb.h"
#include "Scene/SceneLimits.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"

namespace {

// The frame spacing the scene exporter writes at 30 frames a second.
const float kThirtiethMs = 33.333332f;

// Rounded in 64 bits: a gap between int32 times over a step of 1 ms reaches 2^32.
int64_t Nearest(double x)
{
    // The clamp comes before the cast because converting a double outside the int64 range is
    // undefined; 1e15 lies well inside it.
    const double kLargest = 1e15;
    return int64_t(std::round(std::min(std::max(x, -kLargest), kLargest)));
}

int64_t FrameGap(const ScenePack::ObjectProperties& record, int i)
{
    // Widening the first operand makes the whole subtraction 64-bit, so times at opposite ends of
    // the int32 range can't overflow. The index has to be at least 1.
    return int64_t(record.matrixframe(i).time()) - record.matrixframe(i - 1).time();
}

// The regular grid a track's frames are placed on.
struct KeyGrid {
    int64_t smallest = 0; // the smallest gap between two frames, in ms
    float step = 0.0f;    // the grid's step, in ms
    int64_t entries = 1;  // the step table's length; 0 when the frame times are not usable
};

KeyGrid MeasureKeyGrid(const ScenePack::ObjectProperties& record)
{
    KeyGrid grid;
    const int frames = record.matrixframe_size();
    if (frames < 2) return grid;
    grid.smallest = std::numeric_limits<int64_t>::max();
    for (int i = 1; i < frames; ++i) grid.smallest = std::min(grid.smallest, FrameGap(record, i));
    // Smallest gaps of 32, 33 and 34 ms all count as thirtieths of a second, because
    // whole-millisecond times such as 0, 33, 67, 100 jitter around 33.33. Any other smallest gap
    // is itself the step.
    grid.step = std::llabs(grid.smallest - 33) <= 1 ? kThirtiethMs : float(grid.smallest);
    // Frames out of order or at one time have a step below 1 ms.
    if (!(grid.step >= 1.0f)) {
        grid.entries = 0;
        return grid;
    }
    // Starts at 1 for frame 0, then each gap adds its length in steps. Times 0, 100, 300 have a
    // step of 100 and give 1 + 1 + 2 = 4 entries.
    double entries = 1;
    for (int i = 1; i < frames; ++i) {
        // Float sums as the exporter's grid was built; every gap is at least one step here.
        entries = double(int64_t(float(entries) + float(Nearest(double(FrameGap(record, i)) / grid.step))));
        // Tested inside the loop, so a single huge gap ends the count at once and the sum never
        // grows far beyond the limit.
        if (entries > kMaxTrackStepEntries || entries < 1) {
            grid.entries = 0;
            return grid;
        }
    }
    grid.entries = int64_t(entries);
    return grid;
}

} // namespace

// Uses the same measurement as BuildKeyTrack, so the figure equals the table length built later. A
// record with fewer than two frames counts as 1.
size_t Object::CountKeySteps(const ScenePack::ObjectProperties& record)
{
    return size_t(MeasureKeyGrid(record).entries);
}

void Object::BuildKeyTrack(const ScenePack::ObjectProperties& record)
{
    const int frames = record.matrixframe_size();
    D3DXMATRIX first;
    D3DXMatrixIdentity(&first);
    if (frames == 0) {
        CLogMessageBudget::Log(
                "Object \"%s\" has no matrix frame: it stays at its parent's origin\n", m_strName.c_str());
    } else if (!ReadMatrixRecord(record.matrixframe(0).matrix(), &first)) {
        CLogMessageBudget::Log("Object \"%s\": matrix frame 0 holds %d of 16 values, identity used\n",
                m_strName.c_str(), record.matrixframe(0).matrix().values_size());
    }
    // At least one key is stored even for a record without frames, so playback and look-ups find a
    // matrix after the build. Later keys are overwritten one by one below.
    m_pKeyMatrices->assign(size_t(std::max(frames, 1)), first);
    m_pKeyTimes->assign(size_t(std::max(frames, 1)), 0.0f);
    m_Local = first;
    m_StepTable.assign(1, 0);
    if (frames < 2) return;

    const KeyGrid grid = MeasureKeyGrid(record);
    if (grid.entries < 1) {
        // Frames out of order, at one time, or spread over a grid too large to
        // hold: the object keeps its first matrix rather than a broken track.
        CLogMessageBudget::Log(
                "Object \"%s\": matrix frame times are not usable, animation dropped\n", m_strName.c_str());
        m_pKeyMatrices->resize(1);
        m_pKeyTimes->resize(1);
        return;
    }
    const float step = grid.step;
    const int count = int(grid.entries);
    m_StepTable.resize(size_t(count), 0);
    // A smallest gap of exactly 33 ms plays at the true thirtieth. Otherwise m_nAnimEnd is spread
    // evenly over the steps, so it must be set before this runs: an end of 300 ms with 4 entries
    // gives 100 ms a step.
    if (grid.smallest == 33)
        m_fStepDuration = step;
    else
        m_fStepDuration = count > 1 ? float(m_nAnimEnd) / float(count - 1) : 0.0f;

    // Slot 0 already holds key 0, so filling begins at slot 1, and accumulated is that slot's time
    // in ms. Key times are taken from this running sum, not from the record, which keeps them in
    // line with the table.
    size_t j = 1;
    float accumulated = m_fStepDuration;
    for (int i = 1; i < frames; ++i) {
        // Slots between two frames repeat the earlier key, since it stays in force until the next
        // one. Times 0, 100, 300 give the table 0, 1, 1, 2: the last gap is two steps, so one slot
        // is filled before key 2.
        const int64_t fill = Nearest(double(FrameGap(record, i)) / step) - 1;
        for (int64_t n = 0; n < fill; ++n) {
            if (j < m_StepTable.size()) m_StepTable[j] = i - 1;
            ++j;
            accumulated += m_fStepDuration;
        }
        // The table's length came from float sums while j counts whole slots, so each write is
        // checked against the real size.
        if (j < m_StepTable.size()) m_StepTable[j] = i;
        D3DXMATRIX& key = (*m_pKeyMatrices)[size_t(i)];
        if (!ReadMatrixRecord(record.matrixframe(i).matrix(), &key))
            CLogMessageBudget::Log("Object \"%s\": matrix frame %d holds %d of 16 values, identity used\n",
                    m_strName.c_str(), i, record.matrixframe(i).matrix().values_size());
        (*m_pKeyTimes)[size_t(i)] = float(Nearest(accumulated)) / 1000.0f;
        accumulated += m_fStepDuration;
        ++j;
    }
}

// Returns the index of the key at or before trackTime, by one division and one table read. With a
// 100 ms step and the table 0, 1, 1, 2, a time of 0.25 s is position 2.5, slot 2, key 1.
int Object::KeyAt(float trackTime) const
{
    if (m_StepTable.empty() || m_pKeyMatrices->empty()) return 0;
    // The end may lie past the last key's grid position, and a damaged track
    // may have no step: bound the index to the table.
    const double position = m_fStepDuration > 0.0f ? double(trackTime) / m_fStepDuration * 1000.0 : 0.0;
    size_t index = 0;
    // Limited while still a double, so a time far past the end can't overflow the cast. Negative
    // times stay at slot 0.
    if (position > 0.0) index = size_t(std::min(position, double(m_StepTable.size() - 1)));
    const int key = m_StepTable[index];
    // The key list can be emptied and refilled without the table changing, so the entry is bounded
    // to the keys present now.
    return std::min(std::max(key, 0), int(m_pKeyMatrices->size()) - 1);
}

// Track time in seconds, wrapped into the window; the play count plays no part here. It is 0 when
// nothing runs, which makes GetAnimationProgress read 0, not 1, after a finished run.
float Object::WindowTime()
{
    const float t = float(m_Clock.GetTime());
    if (!m_bRunning || m_fWindowDuration <= 0.0f) return 0.0f;
    return std::fmod(t, m_fWindowDuration) + m_fWindowStart;
}

void Object::EvaluateAnimation()
{
    if (!m_bRunning) return;
    float t = float(m_Clock.GetTime());
    // An unchanged clock means this moment was already handled; going on would fire the events at
    // this time again.
    if (std::fabs(m_fLastClockTime - t) <= 0.00001f) return;
    m_fLastClockTime = t;
    // Once the blend is over, the clock is set back by its length so the window plays from its
    // beginning without losing the overshoot: a blend of 0.5 s seen at 0.52 s continues at 0.02 s.
    if (m_bBlending && t > m_fBlendTime) {
        m_Clock.SetTime(t - m_fBlendTime);
        m_bBlending = false;
        m_fBlendTime = 0.0f;
        D3DXMatrixIdentity(&m_BlendStart);
        t = float(m_Clock.GetTime());
        m_fLastClockTime = t;
    }
    // While blending, x stays 0, so the track time is held at the window's start.
    float x = 0.0f;
    if (!m_bBlending && m_fWindowDuration > 0.0f) {
        x = std::fmod(t, m_fWindowDuration);
        // fmod keeps the sign of its first operand, so a negative clock time is shifted up: -0.25
        // s in a 1 s window becomes 0.75 s.
        if (x < 0.0f) x += m_fWindowDuration;
        // A count of -1 loops without end. Otherwise the whole passes are compared with the count:
        // two plays of 1.5 s end at 3.0 s. The rest of this call still runs, so the final pose is
        // written before later calls return early.
        if (m_nPlayCount != -1 && std::floor(t / m_fWindowDuration) >= float(m_nPlayCount)) {
            m_bRunning = false;
            x = m_bReturnToStart ? 0.0f : m_fWindowDuration;
        }
    }
    const float T = m_fWindowStart + x;

    const float L = m_fLastAnimationTime;
    for (const AnimationEvent& e : m_Events) {
        if (e.time < m_fWindowStart || e.time > m_fWindowStart + m_fWindowDuration) continue;
        // An event fires when its time lies after the last evaluated time and not after the
        // current one. If the window has wrapped, both ends count: going from 0.9 to 0.1 in a 1 s
        // window fires events at 0.95 and 0.05.
        const bool forward = L < e.time && e.time <= T;
        const bool wrapped = T < L && (e.time > L || e.time <= T);
        if (forward || wrapped || e.time == T) e.callback(e.value, this, T);
    }
    m_fLastAnimationTime = T;

    const std::vector<D3DXMATRIX>& keys = *m_pKeyMatrices;
    if (keys.empty()) return;
    // At or past the track's end the last key is held. This path returns before the key callbacks.
    if (T >= float(m_nAnimEnd) / 1000.0f) {
        m_Local = keys.back();
        return;
    }
    const int k = KeyAt(T);
    // The last key has no successor to interpolate toward.
    if (size_t(k) + 1 >= keys.size() || size_t(k) + 1 >= m_pKeyTimes->size()) {
        m_Local = keys.back();
    } else if (!m_bBlending) {
        const std::vector<float>& times = *m_pKeyTimes;
        const float span = times[size_t(k) + 1] - times[size_t(k)];
        // The fraction of the way to the next key: between key times 0.1 and 0.3, a time of 0.25
        // gives 0.75. Keys sharing one time use the earlier matrix instead of dividing by zero.
        const float f = span > 0.0f ? (T - times[size_t(k)]) / span : 0.0f;
        MatrixLerp(keys[size_t(k)], keys[size_t(k) + 1], f, &m_Local);
    } else {
        // Fades from the pose held when the blend began to the key after the one at the window's
        // start. The divisor is at least 0.005, as shorter blends are started as plain ones.
        const float b = std::min(std::max(t / m_fBlendTime, 0.0f), 1.0f);
        MatrixLerp(m_BlendStart, keys[size_t(k) + 1], b, &m_Local);
    }
    // Called on each evaluation while this key is in force, so a callback can run many times for
    // one key.
    for (const auto& callback : m_KeyCallbacks)
        if (callback.first == k) callback.second();
}

void Object::StartWindow(
        uint32_t startMs, uint32_t endMs, float speed, int32_t playCount, bool returnToStart, float clockStartMs)
{
    m_nPlayCount = playCount;
    m_fWindowStart = float(startMs) / 1000.0f;
    // The branches keep the unsigned subtraction from wrapping below zero. An end before the start
    // shortens the track's length instead: start 500, end 0 and a last key at 2.0 s give 1.5 s,
    // which reaches the last key.
    if (endMs > startMs)
        m_fWindowDuration = float(endMs - startMs) / 1000.0f;
    else
        m_fWindowDuration = (m_pKeyTimes->empty() ? 0.0f : m_pKeyTimes->back()) - float(startMs - endMs) / 1000.0f;
    m_Clock.SetSpeed(speed);
    m_bRunning = true;
    m_Clock.SetTime(clockStartMs / 1000.0f);
    m_bReturnToStart = returnToStart;
    // The next evaluation looks for events from the window's start, not from where the previous
    // run stopped.
    m_fLastAnimationTime = m_fWindowStart;
    m_bBlending = false;
    m_fBlendTime = 0.0f;
}

void Object::AfterStart()
{
    if (m_bStatic) Invalidate();
}

void Object::StartAnimation(uint32_t startMs, uint32_t endMs, float speed, int32_t playCount, bool recursive,
        bool returnToStart, float clockStartMs)
{
    // An object without a usable track or with an empty window keeps its state but still passes
    // the call on, so a plain group node can start its animated children.
    if (m_pKeyMatrices->size() >= 2 && startMs != endMs)
        StartWindow(startMs, endMs, speed, playCount, returnToStart, clockStartMs);
    if (recursive) {
        for (Object* child : m_Children)
            if (child->m_bFollowParent)
                child->StartAnimation(startMs, endMs, speed, playCount, true, returnToStart, clockStartMs);
    }
    AfterStart();
}

void Object::StartAnimationBlended(uint32_t startMs, uint32_t endMs, float speed, float blendTime, int32_t playCount,
        bool recursive, bool returnToStart, float clockStartMs)
{
    // Too short to be seen; this also keeps the blend time from being a zero divisor.
    if (blendTime < 0.005f) {
        StartAnimation(startMs, endMs, speed, playCount, recursive, returnToStart, clockStartMs);
        return;
    }
    if (m_pKeyMatrices->size() >= 2 && startMs != endMs) {
        StartWindow(startMs, endMs, speed, playCount, returnToStart, clockStartMs);
        // These fields are set after StartWindow because that call clears the blend state.
        m_BlendStart = m_Local;
        m_bBlending = true;
        m_fBlendTime = blendTime;
    }
    if (recursive) {
        for (Object* child : m_Children)
            if (child->m_bFollowParent)
                child->StartAnimationBlended(
                        startMs, endMs, speed, blendTime, playCount, true, returnToStart, clockStartMs);
    }
    AfterStart();
}

void Object::SetAnimationSpeed(float speed)
{
    m_Clock.SetSpeed(speed);
    // Reaches every descendant, including those that don't follow their parent's start.
    for (Object* child : m_Children) child->SetAnimationSpeed(speed);
}

float Object::GetAnimationSpeed()
{
    return float(m_Clock.GetSpeed());
}

bool Object::IsAnimationStarted(bool recursive) const
{
    if (m_bRunning) return true;
    if (!recursive) return false;
    for (const Object* child : m_Children)
        if (child->IsAnimationStarted(true)) return true;
    return false;
}

void Object::SetStartAnimationFromParent(bool follow, bool recursive)
{
    m_bFollowParent = follow;
    if (recursive)
        for (Object* child : m_Children) child->SetStartAnimationFromParent(follow, true);
}

float Object::GetAnimationTimeMs()
{
    return WindowTime() * 1000.0f;
}

float Object::GetAnimationProgress()
{
    if (m_fWindowDuration <= 0.0f) return 0.0f;
    const float t = WindowTime();
    return std::min(std::max((t - m_fWindowStart) / m_fWindowDuration, 0.0f), 1.0f);
}

// Samples the track without touching the playback state, and ignores the window. At or past
// m_nAnimEnd it returns identity, whereas playback holds the last key.
D3DXMATRIX Object::GetMatrixAtTime(float seconds) const
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (seconds >= float(m_nAnimEnd) / 1000.0f) return m;
    const std::vector<D3DXMATRIX>& keys = *m_pKeyMatrices;
    if (keys.empty()) return m;
    const int k = KeyAt(seconds);
    if (size_t(k) + 1 >= keys.size() || size_t(k) + 1 >= m_pKeyTimes->size()) return keys.back();
    const std::vector<float>& times = *m_pKeyTimes;
    const float span = times[size_t(k) + 1] - times[size_t(k)];
    const float f = span > 0.0f ? (seconds - times[size_t(k)]) / span : 0.0f;
    MatrixLerp(keys[size_t(k)], keys[size_t(k) + 1], f, &m);
    return m;
}

const Object::MatrixFrame* Object::GetFirstMatrixFrame() const
{
    // One static record serves all objects: the next call on any object overwrites it, so copy
    // what must last.
    static MatrixFrame s_Frame;
    s_Frame.time = 0.0f;
    D3DXMatrixIdentity(&s_Frame.matrix);
    if (!m_pKeyMatrices->empty()) {
        s_Frame.matrix = m_pKeyMatrices->front();
        if (!m_pKeyTimes->empty()) s_Frame.time = m_pKeyTimes->front();
    }
    return &s_Frame;
}

void Object::AddMatrixFrame(int32_t timeMs, const D3DXMATRIX& matrix)
{
    m_pKeyMatrices->push_back(matrix);
    m_pKeyTimes->push_back(float(timeMs) * 0.001f);
}

void Object::ClearMatrixFrames()
{
    m_pKeyMatrices->clear();
    m_bReversed = false;
}

// Clones share the key matrices and times, so edits through one object show in the others. Call
// this before changing keys that should differ for this object alone.
void Object::MakeKeyFramesUnique()
{
    m_pKeyMatrices = std::make_shared<std::vector<D3DXMATRIX>>(*m_pKeyMatrices);
    m_pKeyTimes = std::make_shared<std::vector<float>>(*m_pKeyTimes);
}

void Object::SetReversed(bool reversed)
{
    if (reversed != m_bReversed) {
        std::reverse(m_pKeyMatrices->begin(), m_pKeyMatrices->end());
        std::vector<float>& times = *m_pKeyTimes;
        if (!times.empty()) {
            // Mirrors the times so they ascend again after the reversal: 0, 0.1, 0.3 becomes 0,
            // 0.2, 0.3.
            const float last = times.back();
            std::reverse(times.begin(), times.end());
            for (float& t : times) t = last - t;
        }
    }
    m_bReversed = reversed;
}

// The time is measured along the track, not from the start call; events outside the playing window
// are skipped.
void Object::AddAnimationEvent(float seconds, const EventCallback& callback, int32_t value)
{
    m_Events.push_back(AnimationEvent {seconds, callback, value});
}

void Object::AddKeyCallback(int32_t keyIndex, const std::function<void()>& callback)
{
    m_KeyCallbacks.emplace_back(keyIndex, callback);
}
