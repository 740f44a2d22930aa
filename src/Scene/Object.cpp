// Object: construction, the tree links, matrices and the per-frame walk.
#include "Scene/Object.h"

#include <malloc.h>

#include <algorithm>
#include <new>

#include "Scene.pb/Scene.pb.h"
#include "Scene/MatrixProduct.h"
#include "Scene/ObjectModifier.h"
#include "Utils/FastSqrt.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/Prefetch.h"

// Keeps a tree of scene objects and carries world matrices down it each frame. UpdateHierarchy
// applies an object's modifiers, then updates each child from the resulting world matrix and
// descends into it, so a modifier on a parent also moves everything below. AddChild guards the
// links against loops and excessive depth, which the recursive walks rely on. Static objects keep
// their world matrix until something clears their flag.
Camera* Object::s_pCurrentCamera = nullptr;

// Returns 16-byte aligned memory. It comes from _aligned_malloc, so it must be released with
// _aligned_free, as the matching operator delete does.
void* Object::operator new(size_t size)
{
    void* p = _aligned_malloc(size, 16);
    if (!p) throw std::bad_alloc();
    return p;
}

void Object::operator delete(void* p)
{
    _aligned_free(p);
}

Object::Object(const ScenePack::ObjectProperties& record)
    : m_Clock(1.0f, 0.0f, GetGlobalTimer()), m_strName(record.name()), m_strParentName(record.parentname()),
      m_nAnimStart(record.animtimestart()), m_nAnimEnd(uint32_t(record.animtimeend())),
      m_pKeyMatrices(std::make_shared<std::vector<D3DXMATRIX>>()), m_pKeyTimes(std::make_shared<std::vector<float>>()),
      m_bAxialBillboard(true), m_fFrameTime(0.033333335f)
{
    D3DXMatrixIdentity(&m_Local);
    D3DXMatrixIdentity(&m_World);
    D3DXMatrixIdentity(&m_BlendStart);
    // The name decides this: any name beginning with "bb3" becomes a billboard, and a shorter name
    // simply fails the comparison.
    if (m_strName.compare(0, 3, "bb3") == 0) {
        m_bBillboard = true;
        m_bCameraUpBillboard = true;
    }
    BuildKeyTrack(record);
}

// Starts with empty key tracks rather than null pointers.
Object::Object(const std::string& name)
    : m_Clock(1.0f, 0.0f, GetGlobalTimer()), m_strName(name),
      m_pKeyMatrices(std::make_shared<std::vector<D3DXMATRIX>>()), m_pKeyTimes(std::make_shared<std::vector<float>>())
{
    D3DXMatrixIdentity(&m_Local);
    D3DXMatrixIdentity(&m_World);
    D3DXMatrixIdentity(&m_BlendStart);
}

// The clone shares the source's key matrices and times through the shared pointers, so changing
// them in place affects both. Queued modifiers are copied, but active modifiers and children are
// not.
Object::Object(const Object& source, const std::string& name)
    : m_Local(source.m_Local), m_World(source.m_World), m_BlendStart(source.m_BlendStart),
      m_bRunning(source.m_bRunning), m_nPlayCount(source.m_nPlayCount), m_fWindowDuration(source.m_fWindowDuration),
      m_fWindowStart(source.m_fWindowStart), m_bReturnToStart(source.m_bReturnToStart),
      m_fLastClockTime(source.m_fLastClockTime), m_Clock(source.m_Clock), m_bFollowParent(source.m_bFollowParent),
      m_bBlending(source.m_bBlending), m_fBlendTime(source.m_fBlendTime), m_strName(name),
      m_QueuedModifiers(source.m_QueuedModifiers), m_pParent(source.m_pParent), m_strParentName(source.m_strParentName),
      m_nAnimStart(source.m_nAnimStart), m_nAnimEnd(source.m_nAnimEnd), m_pKeyMatrices(source.m_pKeyMatrices),
      m_pKeyTimes(source.m_pKeyTimes), m_fStepDuration(source.m_fStepDuration), m_StepTable(source.m_StepTable),
      m_KeyCallbacks(source.m_KeyCallbacks), m_bBillboard(source.m_bBillboard),
      m_bAxialBillboard(source.m_bAxialBillboard), m_bCameraUpBillboard(source.m_bCameraUpBillboard),
      m_fFrameTime(source.m_fFrameTime), m_fLastAnimationTime(source.m_fLastAnimationTime), m_Events(source.m_Events),
      m_bReversed(source.m_bReversed), m_bShowDebugInfo(source.m_bShowDebugInfo)
{
    // A clone is not static (m_bStatic stays false): it is made to move, and
    // no static tree holds it. A clone of a parentless object stays unlinked;
    // the scene hangs it under its root when the clone is added.
    if (m_pParent) m_pParent->AddChild(this);
}

Object::~Object() = default;

// Reads the fourth row's first three floats as a vector. The pointer looks into m_World, so it
// follows later changes and is valid only while the object lives.
const D3DXVECTOR3* Object::GetPosition() const
{
    return reinterpret_cast<const D3DXVECTOR3*>(&m_World._41);
}

const D3DXVECTOR3* Object::GetLocalPosition() const
{
    return reinterpret_cast<const D3DXVECTOR3*>(&m_Local._41);
}

// The whole subtree is cleared because a static child would skip UpdateWorldMatrix and stay behind
// when its parent moves.
void Object::Invalidate()
{
    m_bStatic = false;
    for (Object* child : m_Children) child->Invalidate();
}

bool Object::SetShowDebugInfo(bool show)
{
    m_bShowDebugInfo = show;
    return true;
}

// The search starts at this object itself, so linking an object under itself is refused too.
bool Object::ClosesLoop(const Object* child) const
{
    for (const Object* ancestor = this; ancestor != nullptr; ancestor = ancestor->m_pParent) {
        if (ancestor != child) continue;
        CLogMessageBudget::Log("Object \"%s\" not linked under \"%s\": it would become its own ancestor.\n",
                child->m_strName.c_str(), m_strName.c_str());
        return true;
    }
    return false;
}

int Object::GetDepth() const
{
    int depth = 0;
    // Bounded in case a link was made around AddChild: the count is all a caller needs.
    for (const Object* up = m_pParent; up && depth <= kMaxObjectDepth; up = up->m_pParent) ++depth;
    return depth;
}

// A childless object has height 0. The search stops once the limit is passed, so the result is at
// most limit + 1, which is enough to tell that a subtree is too tall.
int Object::GetSubtreeHeight(int limit) const
{
    // Breadth first, one level at a time, without recursion.
    std::vector<const Object*> level(1, this), next;
    int height = 0;
    while (height <= limit) {
        next.clear();
        for (const Object* object : level) next.insert(next.end(), object->m_Children.begin(), object->m_Children.end());
        if (next.empty()) break;
        ++height;
        level.swap(next);
    }
    return height;
}

// Answers for this exact parent, without linking anything and without the fallback to the topmost
// ancestor that AddChild has.
bool Object::CanAdopt(const Object* child) const
{
    if (ClosesLoop(child)) return false;
    const int height = child->GetSubtreeHeight(kMaxObjectDepth);
    // The sum is the level of the deepest descendant: a parent at depth 3 taking a child of height
    // 2 gives 3 + 1 + 2 = 6.
    if (GetDepth() + 1 + height <= kMaxObjectDepth) return true;
    CLogMessageBudget::Log("Object \"%s\" not linked under \"%s\": it would sit deeper than %d levels.\n",
            child->m_strName.c_str(), m_strName.c_str(), kMaxObjectDepth);
    return false;
}

// Returns true also when the child was placed under the topmost ancestor instead of this object,
// so a caller that needs the actual parent must look at the child's link.
bool Object::AddChild(Object* child)
{
    if (!child || ClosesLoop(child)) return false;
    Object* parent = this;
    const int height = child->GetSubtreeHeight(kMaxObjectDepth);
    if (GetDepth() + 1 + height > kMaxObjectDepth) {
        Object* top = this;
        while (top->m_pParent) top = top->m_pParent;
        // Moving to the top helps only if this object is not already the top and the child's
        // subtree fits directly below it.
        if (top == this || 1 + height > kMaxObjectDepth) {
            CLogMessageBudget::Log("Object \"%s\" not linked under \"%s\": it would sit deeper than %d levels.\n",
                    child->m_strName.c_str(), m_strName.c_str(), kMaxObjectDepth);
            return false;
        }
        CLogMessageBudget::Log("Object \"%s\" would sit deeper than %d levels under \"%s\": placed under \"%s\".\n",
                child->m_strName.c_str(), kMaxObjectDepth, m_strName.c_str(), top->m_strName.c_str());
        parent = top;
    }
    // Must come before the new links are set: RemoveChild clears the child's parent and may clear
    // m_bHasChildren, even on the same parent when a child is added again.
    if (child->m_pParent) child->m_pParent->RemoveChild(child);
    parent->m_bHasChildren = true;
    child->m_pParent = parent;
    child->m_strParentName = parent->m_strName;
    parent->m_Children.push_back(child);
    return true;
}

void Object::RemoveChild(Object* child)
{
    const auto it = std::find(m_Children.begin(), m_Children.end(), child);
    if (it != m_Children.end()) {
        m_Children.erase(it);
        // The back link is cleared only if it still points here, so a link to another parent
        // survives.
        if (child->m_pParent == this) child->m_pParent = nullptr;
    }
    m_bHasChildren = !m_Children.empty();
}

void Object::UpdateHierarchy()
{
    if (m_bShowDebugInfo) DrawDebugInfo();
    for (ObjectModifier* modifier : m_Modifiers) modifier->Apply(this);
    // Queued modifiers join after the loop, since growing the vector during it would invalidate
    // its iterators. They therefore first apply on the next walk.
    if (!m_QueuedModifiers.empty()) {
        m_Modifiers.insert(m_Modifiers.end(), m_QueuedModifiers.begin(), m_QueuedModifiers.end());
        m_QueuedModifiers.clear();
    }
    if (!m_bHasChildren) return;
    // The children's lines are asked for a few children ahead (Utils/Prefetch.h): the bytes of an object the walk
    // reads, and of a geometry object the mesh animation its update looks at, lie within its first 704.
    constexpr size_t kAhead = 4, kWalkedBytes = 704;
    // The first four children are requested up front; each step of the loop then requests the one
    // four places on, so step 0 asks for child 4.
    for (size_t i = 0; i < kAhead && i < m_Children.size(); ++i) PrefetchBytes(m_Children[i], kWalkedBytes);
    // Index walk: an update may attach children (clones) to this object.
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (i + kAhead < m_Children.size()) PrefetchBytes(m_Children[i + kAhead], kWalkedBytes);
        Object* child = m_Children[i];
        // The order matters: the child's world matrix must be current before its UpdateHierarchy
        // runs modifiers on it and hands it to the grandchildren.
        child->UpdateAnimation();
        child->UpdateWorldMatrix(m_World);
        child->UpdateHierarchy();
    }
}

void Object::UpdateWorldMatrix(const D3DXMATRIX& parentWorld)
{
    // A static object keeps the world matrix it has, whatever the parent's is.
    if (m_bStatic) return;
    EvaluateAnimation();
    // With row vectors the local matrix comes first, then the parent's.
    MultiplyMatrices(&m_World, m_Local, parentWorld);
    if (m_bBillboard && s_pCurrentCamera) ApplyBillboard();
}

void Object::PrintTree(const std::string& prefix) const
{
    LogPrintf(&MainLog, "%s%s\n", prefix.c_str(), m_strName.c_str());
    for (const Object* child : m_Children) child->PrintTree(prefix + "\t");
}

// For an object that is updated as a child, the matrix lasts only until the next UpdateWorldMatrix
// computes it again, so modifiers set it anew on every walk. A static object gives up that state
// along with its subtree.
void Object::SetWorldMatrix(const D3DXMATRIX& m)
{
    m_World = m;
    if (m_bStatic) Invalidate();
}

// Changes only the local matrix; the world position follows at the next UpdateWorldMatrix.
// OnStaticCleared is called only when the object was static until now.
void Object::SetLocalPosition(float x, float y, float z)
{
    m_Local._41 = x;
    m_Local._42 = y;
    m_Local._43 = z;
    if (!m_bStatic) return;
    m_bStatic = false;
    OnStaticCleared();
}

float Object::GetDistanceTo(float x, float y, float z) const
{
    const float dx = m_World._41 - x, dy = m_World._42 - y, dz = m_World._43 - z;
    const float squared = dx * dx + dy * dy + dz * dz;
    // Zero is answered directly, so FastSqrt only receives nonzero input from here.
    return squared == 0.0f ? 0.0f : FastSqrt(squared);
}

float Object::GetLocalDistanceTo(float x, float y, float z) const
{
    const float dx = m_Local._41 - x, dy = m_Local._42 - y, dz = m_Local._43 - z;
    const float squared = dx * dx + dy * dy + dz * dz;
    return squared == 0.0f ? 0.0f : FastSqrt(squared);
}

// Removes the first match from the active list and does not delete the modifier.
void Object::RemoveModifier(ObjectModifier* modifier)
{
    const auto it = std::find(m_Modifiers.begin(), m_Modifiers.end(), modifier);
    if (it != m_Modifiers.end()) m_Modifiers.erase(it);
}

ObjectModifier* Object::GetModifier(int index) const
{
    if (index < 0 || index >= int(m_Modifiers.size())) return nullptr;
    return m_Modifiers[size_t(index)];
}

// The index counts only modifiers of that name, from 0: index 1 gives the second match. Too large
// or negative an index gives null.
ObjectModifier* Object::FindModifier(const std::string& name, int index) const
{
    for (ObjectModifier* modifier : m_Modifiers) {
        if (modifier->GetName() != name) continue;
        if (index-- == 0) return modifier;
    }
    return nullptr;
}

// Blends element by element without clamping t: 2 and 6 at t = 0.25 give 3. A blend of two
// rotations is therefore not in general a pure rotation.
void MatrixLerp(const D3DXMATRIX& a, const D3DXMATRIX& b, float t, D3DXMATRIX* out)
{
    for (int i = 0; i < 16; ++i) (*out)[i] = a[i] * (1.0f - t) + b[i] * t;
}

void PrintMatrix(CLog* log, const D3DXMATRIX& m)
{
    for (int r = 0; r < 4; ++r) LogPrintf(log, "%f %f %f %f\n", m(r, 0), m(r, 1), m(r, 2), m(r, 3));
}

void DecomposeMatrix(const D3DXMATRIX& m, D3DXMATRIX* translation, D3DXMATRIX* scale, D3DXMATRIX* rotation)
{
    D3DXMatrixTranslation(translation, m._41, m._42, m._43);
    float lengths[3];
    // Scale is taken from the column lengths, which fits a matrix built as rotation * scale *
    // translation. Lengths are not negative, so any mirroring stays in the rotation part.
    for (int c = 0; c < 3; ++c) lengths[c] = std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c));
    D3DXMatrixScaling(scale, lengths[0], lengths[1], lengths[2]);
    D3DXMatrixIdentity(rotation);
    // A column of zero length gives zeros instead of a division by zero.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) (*rotation)(r, c) = lengths[c] > 0.0f ? m(r, c) / lengths[c] : 0.0f;
}

bool ReadMatrixRecord(const ScenePack::Matrix& record, D3DXMATRIX* out)
{
    // A record that is too short still leaves a usable matrix, the identity, and the return value
    // tells the caller. Values beyond the sixteenth are ignored.
    if (record.values_size() < 16) {
        D3DXMatrixIdentity(out);
        return false;
    }
    for (int i = 0; i < 16; ++i) (*out)[i] = record.values(i);
    return true;
}
