// The glow set-up: the glow pass's render target and blur at the sizes of the tuning values, the sun billboard as
// its source and the trees and bats as the occluders that cut its halo, from the two list files.
#include "App/VelmoraApp.h"
#include "Scene/Glow/Glow.h"

#include "D3DApplication/BenchStats.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

namespace {

const char kGlowObjectsList[] = "glow_objects.txt";
const char kGlowOccludersList[] = "glow_occluders.txt";

} // namespace

void CVelmoraApp::InitGlow()
{
    m_GlowSizeValues.Bind(m_TuningControl);
    const int blurSize = m_GlowSizeValues.blurSize.GetInt();
    const int height = m_GlowSizeValues.height.GetInt();
    const int width = m_GlowSizeValues.width.GetInt();
    // A size below one pixel would reach the device as a huge unsigned one: the scene goes without glow.
    if (blurSize < 1 || height < 1 || width < 1) return;
    if (FAILED(m_Glow->Create(m_pd3dDevice, UINT(width), UINT(height), blurSize))) return;
    const std::vector<GeomObject*> glowing = GetListedGeomObjects(kGlowObjectsList, m_pMainScene);
    for (GeomObject* object : glowing) m_Glow->AddGlowObject(object);
    if (GetBenchSwitches().aimAtGlow && !glowing.empty()) m_pBenchGlowAim = glowing.front();
    for (Scene* scene : {m_pMainScene, m_pUnitsScene}) {
        if (!scene) continue;
        for (GeomObject* object : GetListedGeomObjects(kGlowOccludersList, scene)) m_Glow->AddOccluder(object);
    }
    m_Glow->RegisterTuningValues(&m_TuningControl, kGlowTuningPrefix);
}
