// CResourceManager::CheckStates: a diagnostic that drives the cache with random
// state changes, pushes and pops and compares each cached value with what the
// device reports, to catch code that changes device state behind its back.
#include "Graphics/ResourceManager.h"

#include "Graphics/StateNames.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

#include <cstdlib>
#include <cstring>

namespace {

// Float states travel through the DWORD interface as raw bits. Copying the bytes keeps the value,
// so 0.5 becomes 0x3F000000; a numeric conversion would cut it to 0.
DWORD RandomUnitFloat()
{
    const float value = RandomFraction();
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Both ends are included, and last must not be below first. With 1 to 3, a rand() of 7 gives 1 + 7
// % 3 = 2.
DWORD RandomRange(int first, int last)
{
    return DWORD(first + std::rand() % (last - first + 1));
}

// Picks a value from the range the state's enumeration allows, since a value the device refuses
// would tell nothing about the cache. States with the same range share a case, even if their
// enumerations differ.
DWORD RenderStateTestValue(D3DRENDERSTATETYPE state)
{
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_LASTPIXEL:
    case D3DRS_DITHERENABLE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_FOGENABLE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_STENCILENABLE:
    case D3DRS_CLIPPING:
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_PATCHEDGESTYLE:
    case D3DRS_DEBUGMONITORTOKEN:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
    // Mostly switches; the patch edge style also has just the values 0 and 1, and for the colour
    // write mask 1 means red only.
    case D3DRS_COLORWRITEENABLE: return RandomRange(0, 1);
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_CULLMODE: return RandomRange(1, 3);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: return RandomRange(1, 13);
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    // Comparison functions and stencil operations are separate enumerations, but both run from 1
    // to 8.
    case D3DRS_STENCILFUNC: return RandomRange(1, 8);
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE: return RandomRange(0, 3);
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE: return RandomRange(0, 2);
    // The enumeration has a gap: 0 to 3 are weight counts, while D3DVBF_TWEENING is 255 and
    // D3DVBF_0WEIGHTS is 256. Half the draws go to the two high values and half to the low four.
    case D3DRS_VERTEXBLEND:
        if (std::rand() % 2) return std::rand() % 2 ? D3DVBF_TWEENING : D3DVBF_0WEIGHTS;
        return RandomRange(0, 3);
    case D3DRS_BLENDOP: return RandomRange(1, 5);
    case D3DRS_DEPTHBIAS: return RandomRange(0, 16);
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_TWEENFACTOR: return RandomUnitFloat();
    // Colours, reference values, masks, wrap modes and the clip-plane bits end up here and are set
    // to 0.
    default: return 0;
    }
}

DWORD TextureStageStateTestValue(D3DTEXTURESTAGESTATETYPE type)
{
    switch (type) {
    case D3DTSS_COLOROP:
    // Covers D3DTOP_DISABLE (1) to D3DTOP_DOTPRODUCT3 (24); the last two operations, 25 and 26,
    // are left out.
    case D3DTSS_ALPHAOP: return RandomRange(1, 24);
    // Plain coordinate set numbers, without the generation flags that sit in the upper bits.
    case D3DTSS_TEXCOORDINDEX: return RandomRange(0, 7);
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
    case D3DTSS_BUMPENVLSCALE:
    case D3DTSS_BUMPENVLOFFSET: return RandomUnitFloat();
    default: // the colour, alpha and result arguments and the transform flags
        return RandomRange(0, 4);
    }
}

} // namespace

// The default run makes 1000 * 5000 = 5,000,000 changes, each followed by a read from the device,
// so it takes a while.
void CResourceManager::CheckStates()
{
    CheckStates(1000, 5000);
}

// Each step sets one random state and compares that state alone; between blocks the push depth may
// change, so that sets happen at different levels. No seed is set here, so the sequence goes on
// from wherever rand() stands.
void CResourceManager::CheckStates(unsigned blocks, unsigned stepsPerBlock)
{
    CResourceManager* manager = Instance();
    IDirect3DDevice9* device = manager->GetDevice();
    if (!device) return;
    // Each change is compared with what the device reports right after it.
    const bool owned = manager->IsDeviceOwned();
    // The old setting is saved above and put back at the end, so a new early return after this
    // line would have to restore it too.
    manager->SetDeviceOwned(false);

    size_t renderCount = 0, stageCount = 0;
    const D3DRENDERSTATETYPE* renderStates = GetNamedRenderStates(&renderCount);
    const D3DTEXTURESTAGESTATETYPE* stageStates = GetNamedTextureStageStates(&stageCount);

    // Counts only the pushes made by this run, not levels the caller already has open.
    unsigned depth = 0;
    for (unsigned block = 0; block < blocks; ++block) {
        for (unsigned step = 0; step < stepsPerBlock; ++step) {
            if (std::rand() % 2 == 0) {
                const D3DRENDERSTATETYPE state = renderStates[std::rand() % renderCount];
                manager->SetRenderState(state, RenderStateTestValue(state));
                // Starts at 0, so if the device call fails without writing, the cached value is
                // compared with 0.
                DWORD deviceValue = 0;
                device->GetRenderState(state, &deviceValue);
                const DWORD cachedValue = manager->GetRenderState(state);
                if (deviceValue != cachedValue) {
                    // Values are logged as signed integers, float states included: 0.5 appears as
                    // 1056964608.
                    const std::string cached = FormatString("%i", int(cachedValue));
                    const std::string reported = FormatString("%i", int(deviceValue));
                    LogPrintf(&MainLog,
                            "Error: RenderState values not equal(State: %s; ManagerValue: %s; DeviceValue: %s)\n",
                            GetRenderStateName(state), cached.c_str(), reported.c_str());
                }
            } else {
                // Only stages 0 to 3 are exercised.
                const DWORD stage = DWORD(std::rand() % 4);
                const D3DTEXTURESTAGESTATETYPE type = stageStates[std::rand() % stageCount];
                manager->SetTextureStageState(stage, type, TextureStageStateTestValue(type));
                DWORD deviceValue = 0;
                device->GetTextureStageState(stage, type, &deviceValue);
                const DWORD cachedValue = manager->GetTextureStageState(stage, type);
                if (deviceValue != cachedValue) {
                    const std::string cached = FormatString("%i", int(cachedValue));
                    const std::string reported = FormatString("%i", int(deviceValue));
                    LogPrintf(&MainLog,
                            "Error: TextureStageState values not equal(Stage: %u; State: %s; ManagerValue: %s; "
                            "DeviceValue: %s)\n",
                            unsigned(stage), GetTextureStageStateName(type), cached.c_str(), reported.c_str());
                }
            }
        }
        // About one block in ten tries a push or a pop, with equal chances, so a default run makes
        // roughly 100 tries.
        if (std::rand() % 10 == 0) {
            if (std::rand() % 2 == 0) {
                // At depth 0 a pop would close a level that belongs to the caller, so it is
                // skipped.
                if (depth > 0) {
                    manager->PopStates();
                    --depth;
                }
            } else if (depth < 9) {
                manager->PushStates();
                ++depth;
            }
        }
    }
    // Leave the push levels as they were, so the caller's pushes and pops still pair.
    for (; depth > 0; --depth) manager->PopStates();
    manager->SetDeviceOwned(owned);
}
