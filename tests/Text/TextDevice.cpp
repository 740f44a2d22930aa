/*
 * Keeps one lazily created Direct3D device for the program's drawing tests and passes frames and
 * pixel reads on to it.
 */
#include "TextDevice.h"

#include "RealDevice.h"

#include <memory>

namespace {

std::unique_ptr<TestSupport::RealDevice> g_device;

class DeviceEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TextDevice::Shutdown(); }
};

// This initializer registers the environment before the tests run; googletest then owns it and
// calls TearDown after the last one.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

} // namespace

IDirect3DDevice9* TextDevice::Get()
{
    if (g_device) return g_device->Device();
    auto device = std::make_unique<TestSupport::RealDevice>();
    if (!device->Create(Width, Height, D3DCREATE_SOFTWARE_VERTEXPROCESSING, false)) return nullptr;
    // Stored only after Create succeeds, so a later Get tries again after a failure.
    g_device = std::move(device);
    return g_device->Device();
}

void TextDevice::Shutdown()
{
    g_device.reset();
}

void TextDevice::BeginFrame(D3DCOLOR clear)
{
    if (Get()) g_device->BeginFrame(clear);
}

void TextDevice::EndFrame()
{
    if (g_device) g_device->EndFrame();
}

D3DCOLOR TextDevice::Pixel(int x, int y)
{
    if (!g_device || x < 0 || y < 0) return 0xDEADBEEF;
    return g_device->Pixel(UINT(x), UINT(y));
}

void TextDevice::SaveFrame(const char* fileName)
{
    if (g_device) g_device->SaveFrame(fileName);
}
