#pragma once

// Base of every object that holds Direct3D resources a device reset destroys.
// Construction registers the object with CResourceManager (creating the manager
// when needed), destruction takes it out again. Before a reset, and at the end
// of a run, the manager calls OnLostDevice on every registered object.
class CDeviceObject {
public:
    CDeviceObject();
    virtual ~CDeviceObject();

    // Releases every resource a device reset destroys and leaves the object able
    // to make it again on its next use. Must be harmless when nothing is held.
    virtual void OnLostDevice() = 0;

    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;
};
