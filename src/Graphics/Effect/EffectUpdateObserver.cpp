// Observers of reloaded effect files register with the process-wide manager.
#include "Graphics/Effect/EffectManager.h"

#include "Utils/Storage/MainStorage.h"

EffectUpdateObserver::EffectUpdateObserver()
{
    EffectManager::GetInstance(Storage::GetMainStorage())->AddObserver(this);
}

EffectUpdateObserver::~EffectUpdateObserver()
{
    // The application destroys the manager after every scene and material.
    if (EffectManager* manager = EffectManager::Existing()) manager->RemoveObserver(this);
}
