// Scene: the calls into its static-object octree.
#include "Scene/Scene.h"

#include "Scene/OctreeManager.h"

// Each method passes its arguments straight to m_pOctree and adds no check or state of its own, so
// the octree must exist before the first of these calls.
void Scene::BuildStaticOctree(int kind, int depth)
{
    m_pOctree->BuildOctree(kind, depth);
}

void Scene::RemoveStaticObject(GeomObject* object)
{
    m_pOctree->RemoveStaticObject(object);
}

void Scene::OnObjectRemoved(Object* object)
{
    m_pOctree->OnObjectRemoved(object);
}

void Scene::AddExcludedStaticObject(const std::string& name)
{
    m_pOctree->AddExcludedStaticObject(name);
}

void Scene::AddExcludedStaticObject(GeomObject* object)
{
    m_pOctree->AddExcludedStaticObject(object);
}

void Scene::DrawStaticOctree()
{
    m_pOctree->DrawDebug();
}

void Scene::SetStaticOctreeEnabled(bool enabled)
{
    m_pOctree->SetEnabled(enabled);
}

// Update and UpdateWithoutQueue call the octree's Update themselves, so calling this in the same
// frame runs that step again.
void Scene::UpdateStaticOctree()
{
    m_pOctree->Update();
}

int Scene::CountCulledStaticObjects() const
{
    return m_pOctree->CountCulled();
}

void Scene::PrintStaticObjects() const
{
    m_pOctree->PrintStaticObjects();
}
