#include "Graphics/DeviceObject.h"

#include "Graphics/ResourceManager.h"

CDeviceObject::CDeviceObject()
{
    CResourceManager::Instance()->RegisterDeviceObject(this);
}

CDeviceObject::~CDeviceObject()
{
    // At process exit the manager may already be gone, and then so is its list.
    if (CResourceManager* manager = CResourceManager::Existing()) manager->UnregisterDeviceObject(this);
}
