// The bat flock drawn apart from the scenes' render queues, every bat under the first bat's material. The player never
// draws it so: the units scene the bats fly in draws them. Taken out of that scene here, so that each bat is drawn
// once, they are the application's to delete after the last frame.
// Not run by the player: see "What the player never runs" in the design notes.
#include "App/VelmoraApp.h"
#include "Boids/Boids.h"
#include "Boids/BoidsFeature.h"

#include "Graphics/ResourceManager.h"
#include "Scene/GeomObject.h"
#include "Scene/Material/Material.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"

#include <algorithm>

void CVelmoraApp::TakeBatObjects(const std::vector<Boid*>& bats)
{
    for (size_t i = 0; i < bats.size(); ++i) {
        GeomObject* object = bats[i] ? bats[i]->GetGeomObject() : nullptr;
        // Held once: the list is what the release deletes.
        if (!object || std::find(m_BatObjects.begin(), m_BatObjects.end(), object) != m_BatObjects.end()) continue;
        m_BatObjects.push_back(object);
        // The bats are clones in the units scene: taken from the main scene they would stay in the units scene's
        // queue and be drawn twice. They stay in its object tree, which moves them.
        if (m_pUnitsScene) m_pUnitsScene->RemoveObject(object);
        if (i == 0 && !m_pBatMaterial && object->GetMeshCount() > 0) m_pBatMaterial = object->GetMesh(0)->GetMaterial();
        for (unsigned mesh = 0; mesh < object->GetMeshCount(); ++mesh) object->GetMesh(mesh)->SetUseMaterial(false);
    }
}

void CVelmoraApp::DrawBatObjects()
{
    Boids* flock = m_Features.Get<BoidsFeature>().GetFlock();
    if (!flock) return;
    if (!m_bBatObjectsTaken) {
        m_bBatObjectsTaken = true;
        m_pBatMaterial = nullptr;
        std::vector<Boid*> bats;
        for (int i = 0; i < flock->GetBoidCount(); ++i) bats.push_back(flock->GetBoid(i));
        TakeBatObjects(bats);
    }
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (m_pBatMaterial) m_pBatMaterial->BeginPass(m_pd3dDevice, 0);
    for (GeomObject* object : m_BatObjects)
        for (unsigned mesh = 0; mesh < object->GetMeshCount(); ++mesh) object->RenderMesh(m_pd3dDevice, mesh);
    cache->PopStates();
}

void CVelmoraApp::ReleaseBatObjects()
{
    // The material is the units scene's, which goes next.
    m_pBatMaterial = nullptr;
    for (GeomObject* object : m_BatObjects) {
        if (Object* parent = object->GetParent()) parent->RemoveChild(object);
        delete object;
    }
    m_BatObjects.clear();
}
