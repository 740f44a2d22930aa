// A unit's animations: non-blocking starts, playback speed that follows the
// movement speed, the animation swapped in while blocked, animation sets
// played back to back with per-animation movement speeds, and debug output.
#include "DrawingUtils/DebugInfo.h"
#include "Scene/Object.h"
#include "Units/DebugProjection.h"
#include "Units/Unit.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <algorithm>

namespace {

// The start request of a set entry: one cycle, children too, no reset.
AnimationParameters SetEntryRequest(const std::string& name, float offset)
{
    // The blend time stays zero because UpdateAnimationSet already works out the exact point where
    // one animation hands over to the next, and passes it in as the offset.
    AnimationParameters request;
    request.name = name;
    request.offset = offset;
    request.cycles = 1;
    request.blendTime = 0.0f;
    request.startChildren = true;
    request.resetOnEnd = false;
    return request;
}

// Hands out x positions for the debug text, 330 apart: 310 on the first call, then 640, then 970.
// A position is never given out twice.
int NextDebugColumn()
{
    static int counter = 10;
    const int column = counter + 300;
    counter += 330;
    return column;
}

} // namespace

// Remembers the request only when the controller accepted it, so m_LastAnimation keeps naming the
// last animation that really started. UpdateCollisionAnimation relies on that when a block ends.
bool CUnit::StartUnblockedAnimation(const AnimationParameters& request)
{
    const bool started = request.blendTime != 0.0f
            ? m_Animations.StartBlended(
                    request.blendTime, request.name, request.cycles, 0.0f, request.startChildren, request.resetOnEnd)
            : m_Animations.Start(0.0f, request.name, request.cycles, request.startChildren, request.resetOnEnd);
    if (!started) {
        LogPrintf(
                &MainLog, "\tFailed to start animation \"%s\" for unit \"%s\"\n", request.name.c_str(), m_Name.c_str());
        return false;
    }
    m_LastAnimation = request;
    // Offset and start time belong to this one start. Cleared, the stored copy can be replayed
    // later without jumping into the middle.
    m_LastAnimation.offset = 0.0f;
    m_LastAnimation.startTime = 0.0f;
    return true;
}

// baseSpeed is the movement speed at which the animation plays at speed 1 for a unit of scale 1.
// The entry pointer is kept, so the entry must stay alive in the controller as long as it is
// listed here.
void CUnit::AddSpeedDependentAnimation(const std::string& name, float baseSpeed)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(baseSpeed > 0.0f)) {
        LogPrintf(&MainLog, "Failed to add speed dependent animation, unit speed must be > 0.\n");
        return;
    }
    // Keeps the later divisor from getting tiny: 0.0001 is raised to 0.001.
    baseSpeed = std::max(baseSpeed, 0.001f);
    AnimationController::Entry* entry = m_Animations.FindEntry(name);
    if (entry == nullptr) {
        LogPrintf(&MainLog, "Failed to add speed dependent animation, no animation with name %s at unit %s.\n",
                name.c_str(), m_Name.c_str());
        return;
    }
    // One entry has one base speed. Adding the same animation again replaces the value, so two
    // records never compete over its speed.
    for (SpeedAnimation& known : m_SpeedAnimations) {
        if (known.entry == entry) {
            known.baseSpeed = baseSpeed;
            return;
        }
    }
    m_SpeedAnimations.push_back({entry, baseSpeed});
}

void CUnit::UpdateSpeedDependentAnimations()
{
    for (SpeedAnimation& animation : m_SpeedAnimations) {
        // A larger unit covers more ground per cycle, so its animation runs slower. With speed 6,
        // base speed 3 and scale 2 this gives 6 / 3 = 2, then 2 / 2 = 1. A scale of zero or less
        // skips the second division.
        float v = m_fSpeed / animation.baseSpeed;
        if (m_fScale > 0.0f) v /= m_fScale;
        m_Animations.SetEntrySpeed(animation.entry, v);
    }
}

// Starts nothing itself; UpdateCollisionAnimation does so once the unit is blocked. Call it after
// SetUseAnimationSet(true) and the collision animation is enabled again.
void CUnit::SetCollisionAnimation(const AnimationParameters& request)
{
    m_CollisionAnimation = request;
    m_bCollisionAnimationEnabled = true;
}

void CUnit::UpdateCollisionAnimation()
{
    if (!m_bCollisionAnimationEnabled || !(m_bBlocked || m_bBlockEnded)) return;
    // The end of a block is handled before a running one, even if both flags are set. Clearing the
    // flag makes the restart of the last animation happen once instead of on every update.
    if (m_bBlockEnded) {
        m_Animations.StartWithParameters(m_LastAnimation);
        m_bBlockEnded = false;
        return;
    }
    // Known names only: an unknown one would log every frame of the block.
    if (m_Animations.FindEntry(m_CollisionAnimation.name) != nullptr
            && !m_Animations.IsAnimationStarted(m_CollisionAnimation.name)) {
        m_Animations.StartWithParameters(m_CollisionAnimation);
    }
}

// --- Animation sets --------------------------------------------------------------------

void CUnit::SetUseAnimationSet(bool use)
{
    // Set and collision animation would both start animations on the same controller, so the set
    // switches the other off. Passing false does not switch it back on.
    m_bUseAnimationSet = use;
    if (use) m_bCollisionAnimationEnabled = false;
}

void CUnit::AddAnimationToSet(const std::string& name)
{
    if (m_Animations.FindEntry(name) == nullptr) {
        LogPrintf(&MainLog, "Error at CUnit::AddAnimationToSet failed to add animation %s to set,\n", name.c_str());
        LogPrintf(&MainLog, " animation with given name was not added to controller\n");
        return;
    }
    // The same name may be added several times to play it repeatedly. Each addition also moves the
    // cursor back to the front.
    m_AnimationSet.push_back(name);
    m_nSetCursor = 0;
}

void CUnit::ClearAnimationSet()
{
    // The speeds given through AddSetAnimationParameters stay, and apply again if the same names
    // are added later.
    m_AnimationSet.clear();
    m_nSetCursor = 0;
}

void CUnit::SetAnimationSetLoop(bool loop)
{
    m_bSetLoop = loop;
    m_nSetCursor = 0;
}

// Counts the unbroken run of this name from the cursor on, not all its occurrences. For walk,
// walk, run, walk with the cursor at 0, "walk" gives 2 and "run" gives 0.
int CUnit::GetNumAnimationsInSetName(const std::string& name) const
{
    int count = 0;
    for (size_t i = m_nSetCursor; i < m_AnimationSet.size() && m_AnimationSet[i] == name; ++i) ++count;
    return count;
}

std::string CUnit::GetCurrentSetAnimation() const
{
    return m_nSetCursor < m_AnimationSet.size() ? m_AnimationSet[m_nSetCursor] : std::string();
}

void CUnit::AddSetAnimationParameters(const std::string& name, float startSpeed, float endSpeed)
{
    // Stored by name, so repeated entries of a set share one pair of speeds, and a later call
    // overwrites the earlier one.
    m_SetParameters[name] = {startSpeed, endSpeed};
}

// A looping set keeps its entries and wraps the cursor: with three entries, 2 is followed by 0.
// Otherwise the played entry is removed from the front, so the set shrinks until an empty string
// reports its end.
std::string CUnit::NextSetAnimation()
{
    if (m_AnimationSet.empty()) return std::string();
    if (m_bSetLoop) {
        m_nSetCursor = m_nSetCursor + 1 < m_AnimationSet.size() ? m_nSetCursor + 1 : 0;
    } else {
        m_AnimationSet.erase(m_AnimationSet.begin());
        m_nSetCursor = 0;
    }
    return GetCurrentSetAnimation();
}

// Meant to run once per frame. It tells three cases apart: the current entry is running, it was
// not started yet, or it was started and has already finished.
void CUnit::UpdateAnimationSet()
{
    if (!m_bUseAnimationSet || m_AnimationSet.empty() || m_nSetCursor >= m_AnimationSet.size()) return;
    // A copy, because NextSetAnimation may erase this very element.
    const std::string n = m_AnimationSet[m_nSetCursor];
    AnimationController::Entry* entry = m_Animations.FindEntry(n);
    if (entry == nullptr) return;
    const float frameTime = static_cast<float>(m_Timer.GetFrameTime());
    std::string handled = n;
    const bool runs = m_Animations.GetCurrent() != nullptr && m_Animations.IsEntryStarted(entry, false);
    if (runs) {
        const float length = m_Animations.GetAnimationLength(n);
        const float progress = m_Animations.GetProgress(n);
        // With length 2 and progress 0.95, 0.1 remains. A frame time of 0.25 then overshoots by
        // 0.15, and a next entry with speed 2 starts at offset 0.3.
        const float remaining = length - progress * length;
        if (frameTime > remaining) {
            // It ends within this frame: the next one starts where this frame's rest ends.
            float overflow = frameTime - remaining;
            // Cleared before advancing, so if the set turns out to be finished, entries added
            // later begin through the not-started branch. That early return leaves m_fSpeed
            // unchanged.
            m_bSetAnimationStarted = false;
            const std::string next = NextSetAnimation();
            if (next.empty()) return;
            if (const AnimationController::Entry* nextEntry = m_Animations.FindEntry(next)) {
                overflow *= nextEntry->speed;
            }
            m_SetCurrent = SetEntryRequest(next, overflow);
            m_Animations.StartWithParameters(m_SetCurrent);
            m_bSetAnimationStarted = true;
            handled = next;
        }
    } else if (!m_bSetAnimationStarted) {
        m_SetCurrent = SetEntryRequest(n, 0.0f);
        m_Animations.StartWithParameters(m_SetCurrent);
        m_bSetAnimationStarted = true;
    } else {
        // The entry ended before this update, so the offset is the time since its end plus this
        // frame. Started at 10 with length 2, at time 12.1, frame time 0.05 and speed 1, it is 0.1
        // + 0.05 = 0.15.
        const float offset
                = (m_Animations.GetTime() - m_SetCurrent.startTime - m_Animations.GetAnimationLength(n)) * entry->speed
                + frameTime * entry->speed;
        m_bSetAnimationStarted = false;
        const std::string next = NextSetAnimation();
        if (next.empty()) return;
        m_SetCurrent = SetEntryRequest(next, offset);
        m_Animations.StartWithParameters(m_SetCurrent);
        m_bSetAnimationStarted = true;
        handled = next;
    }
    // While a set plays it decides the movement speed; no parameters stop the unit.
    const SetSpeeds& speeds = m_SetParameters.emplace(handled, SetSpeeds {0.0f, 0.0f}).first->second;
    const float p = m_Animations.GetProgress(handled);
    // Blends linearly over the animation: from 2 to 4 at progress 0.25 gives 2.5. Negative results
    // become zero.
    m_fSpeed = std::max(0.0f, (1.0f - p) * speeds.startSpeed + p * speeds.endSpeed);

    if (m_bDebugOutput) {
        // Shared by all units and keyed by address, so a unit keeps its column from frame to
        // frame.
        static std::map<const CUnit*, int> columns;
        auto column = columns.find(this);
        if (column == columns.end()) column = columns.emplace(this, NextDebugColumn()).first;
        const unsigned x = static_cast<unsigned>(column->second);
        const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
        CDebugInfo* overlay = CDebugInfo::Instance();
        overlay->AddText(x, 90, m_Name, white, false);
        overlay->AddText(x, 100, FormatString("Num animations in set: %d", GetNumAnimationsInSet()), white, false);
        std::string bar = "[[[";
        const int filled = static_cast<int>(p * 100.0f);
        // Unfilled places get spaces, which keeps the bar at 100 characters whatever the progress.
        for (int i = 0; i < 100; ++i) bar += i <= filled ? '|' : ' ';
        bar += "]]]";
        overlay->AddText(x, 110, FormatString("%s, progress: %s", handled.c_str(), bar.c_str()), white, false);
        for (size_t i = 0; i < m_AnimationSet.size(); ++i) {
            const AnimationController::Entry* shown = m_Animations.FindEntry(m_AnimationSet[i]);
            overlay->AddText(x, static_cast<unsigned>(130 + 10 * i),
                    FormatString("%s (%f)", m_AnimationSet[i].c_str(), shown != nullptr ? shown->speed : 0.0f), white,
                    false);
        }
    }
}

void CUnit::DrawDebug()
{
    CDebugInfo* overlay = CDebugInfo::Instance();
    unsigned x = 0, y = 0;
    // Only the text depends on the projected point; the lines, path and box below are drawn either
    // way.
    if (ProjectDebugPoint(m_Position, x, y)) {
        std::vector<std::string> lines {m_Name, FormatString("Angle: %f", m_fHeading * 180.0f / 3.1415927f),
                FormatString("Speed: %f", m_fSpeed), FormatString("State: %s", GetStateName()),
                FormatString("Position: %.1f, %.1f, %.1f", m_Position.x, m_Position.y, m_Position.z)};
        lines.insert(lines.end(), m_DebugStrings.begin(), m_DebugStrings.end());
        for (const auto& variable : m_Variables) lines.push_back(variable.first + ": " + variable.second);
        const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
        for (size_t i = 0; i < lines.size(); ++i) {
            overlay->AddText(x, y + static_cast<unsigned>(10 * i), lines[i], white, false);
        }
    }
    // A negative radius falls back to a length of 100, the same as a radius of 20 gives.
    const float len = m_fRadius * 5.0f < 0.0f ? 100.0f : m_fRadius * 5.0f;
    const D3DXCOLOR red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, len * 0.5f);
    const D3DXVECTOR3 ahead = m_Position + m_Direction * len;
    overlay->AddLine(m_Position, ahead, red);
    overlay->AddLine(m_Position, m_Position + up, red);
    overlay->AddLine(ahead, m_Position + up, red);
    // UnsetValue in x alone marks the whole vector as not set; m_Target follows the same rule.
    if (m_TurnStart.x != UnsetValue) {
        const D3DXVECTOR3 start = m_Position + m_TurnStart * len;
        overlay->AddLine(m_Position, start, blue);
        overlay->AddLine(start, m_Position + up, blue);
    }
    m_Path.DrawDebug(overlay);
    if (m_Target.x != UnsetValue) overlay->DrawCube(10.0f, m_Target, white);
    DrawBoundingBox();
}

void CUnit::DrawBoundingBox() const
{
    if (m_pDummy == nullptr) return;
    D3DXVECTOR3 corners[8];
    // The stored corners stay untouched and are moved by the dummy's current world matrix on each
    // draw, so the box follows it.
    for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_BoxCorners[i], &m_pDummy->GetWorldMatrix());
    // Corners 0 to 3 form one face and 4 to 7 the opposite one, with i joined to i + 4.
    // m_BoxCorners must be filled in this order, or the lines cut across the box.
    static const int edges[12][2]
            = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    CDebugInfo* overlay = CDebugInfo::Instance();
    for (const auto& edge : edges) overlay->AddLine(corners[edge[0]], corners[edge[1]], white);
}
