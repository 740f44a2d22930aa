// Scene: the per-frame step (tree, camera, lights, sorted render queue).
#include "Scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Graphics/PassMarker.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/LightManager.h"
#include "Scene/OccluderManager.h"
#include "Scene/OctreeManager.h"
#include "Scene/RenderQueueObjectPart.h"

namespace {

// A NaN distance sorts last, which keeps the order strict.
float SortDistance(const RenderQueueObjectPart* part)
{
    const float d = part->GetDistance();
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

} // namespace

void Scene::UpdateWithoutQueue()
{
    Object::SetCurrentCamera(m_pActiveCamera);
    m_pRoot->UpdateHierarchy();
    if (m_pActiveCamera) m_pActiveCamera->Activate(0);
    m_pOctree->Update();
    m_pOccluders->Update(m_pActiveCamera);
    m_pLightManager->ApplyLights(0);
}

void Scene::Update()
{
    if (m_pActiveCamera) Object::SetCurrentCamera(m_pActiveCamera);
    m_pRoot->UpdateHierarchy();
    if (m_pActiveCamera) m_pActiveCamera->Activate(0);
    m_pOctree->Update();
    m_pOccluders->Update(m_pActiveCamera);
    m_pLightManager->ApplyLights(0);

    // Kept between frames: the queue's size hardly changes, so no frame allocates it.
    std::vector<SortedPart>& keyed = m_SortedQueue;
    keyed.clear();
    keyed.reserve(m_RenderQueue.size());
    for (RenderQueueObjectPart* part : m_RenderQueue) {
        const int32_t key = part->GetSortKey();
        keyed.push_back(SortedPart {key, SortDistance(part), part});
    }
    std::sort(keyed.begin(), keyed.end(),
            [](const SortedPart& a, const SortedPart& b) { return a.key != b.key ? a.key < b.key : a.distance < b.distance; });
    for (size_t i = 0; i < keyed.size(); ++i) m_RenderQueue[i] = keyed[i].part;
    // The opaque parts, then the transparent ones: two passes for the benchmark's marks.
    size_t i = 0;
    {
        const CPassMarker opaque(L"scene opaque");
        for (; i < keyed.size() && keyed[i].key < GeomObject::TransparentSortKey; ++i) keyed[i].part->Render();
    }
    const CPassMarker alpha(L"scene alpha");
    for (; i < keyed.size(); ++i) keyed[i].part->Render();
}
