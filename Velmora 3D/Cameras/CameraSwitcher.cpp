// The camera's rest-and-glide cycle between the scene's viewpoints.
#include "Cameras/CameraSwitcher.h"

#include "Scene/Camera.h"
#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Viewpoint names are compared by their group: "Camera" and two digits.
std::string GroupName(const std::string& name)
{
    std::string group = name.substr(0, 8);
    group.resize(8, '\0');
    return group;
}

void RestAt(VectorInterpolator& interpolator, const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    interpolator.SetStart(start);
    interpolator.SetEnd(end);
    interpolator.Begin();
}

} // namespace

void CameraSwitcher::Init(TuningControl& tuning)
{
    m_Values.Bind(tuning);
    const float duration = m_Values.glideSeconds.Get();
    m_Position.SetDuration(duration);
    m_Target.SetDuration(duration);
    m_fWaitMin = m_Values.restMin.Get();
    m_fWaitMax = m_Values.restMax.Get();
}

void CameraSwitcher::Update(float dt)
{
    // Nothing to travel between: the camera keeps the place the scene gave it.
    if (m_Viewpoints.GetCount() == 0) return;
    // The time a frame runs past the end of a rest or a glide goes on into the next phase: on a slow machine a frame
    // of a second or more would otherwise leave the camera standing for a whole frame at every change.
    if (m_fWait > 0.0f) {
        m_fWait -= dt;
        if (m_fWait > 0.0f) return;
        dt = -m_fWait;
        m_fWait = 0.0f;
    }
    const float unused = std::min(m_Target.Advance(dt), m_Position.Advance(dt));
    if (!m_From.first && !m_To.first) {
        m_From = m_Viewpoints.GetNext();
        m_To = PickNext(m_From.first);
        StartTransition();
        DrawWait();
    } else if (!m_Target.IsMoving() && !m_Position.IsMoving()) {
        m_From = m_To;
        m_To = PickNext(m_From.first);
        StartTransition();
        DrawWait();
        m_fWait -= unused;
    }
    if (!m_pCamera) return;
    const D3DXVECTOR3& eye = m_Position.GetCurrent();
    const D3DXVECTOR3& target = m_Target.GetCurrent();
    m_pCamera->SetPosition(eye.x, eye.y, eye.z);
    m_pCamera->SetTargetPoint(target.x, target.y, target.z);
}

void CameraSwitcher::AddForbiddenTransition(int a, int b)
{
    m_ForbiddenTransitions.emplace_back(FormatString("Camera%02i", a), FormatString("Camera%02i", b));
}

bool CameraSwitcher::IsForbiddenTransition(const Camera* a, const Camera* b) const
{
    if (!a || !b) return false;
    const std::string first = GroupName(a->GetName());
    const std::string second = GroupName(b->GetName());
    for (const auto& pair : m_ForbiddenTransitions) {
        const std::string p = GroupName(pair.first), q = GroupName(pair.second);
        if ((p == first && q == second) || (p == second && q == first)) return true;
    }
    return false;
}

void CameraSwitcher::StartTransition()
{
    // Viewpoints are only ever added complete, so both halves of each pair exist.
    RestAt(m_Position, *m_From.first->GetPosition(), *m_To.first->GetPosition());
    RestAt(m_Target, *m_From.second->GetPosition(), *m_To.second->GetPosition());
}

CameraSwitcher::Viewpoint CameraSwitcher::PickNext(const Camera* from)
{
    const int count = m_Viewpoints.GetCount();
    for (int i = 0; i < count; ++i) {
        const Viewpoint candidate = m_Viewpoints.GetNext();
        if (!IsForbiddenTransition(candidate.first, from)) return candidate;
    }
    return m_Viewpoints.GetNext();
}

void CameraSwitcher::DrawWait()
{
    m_fWait = m_fWaitMin + RandomFraction() * (m_fWaitMax - m_fWaitMin);
}
