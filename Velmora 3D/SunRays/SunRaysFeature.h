// The woodland's sun rays: the light shafts (at the higher qualities), the fading ray billboards and the ray fan round
// the sun, set up from the main scene, given their "Rays." timing and count values, and drawn after the glow.
#pragma once

#include "SunRays/SunRaysValues.h"

#include <memory>

class SunRay;
class SunRays;
struct WoodlandContext;

class SunRaysFeature {
public:
    SunRaysFeature();
    ~SunRaysFeature();

    void InitRays(const WoodlandContext& context);
    void ApplyRaysSettings(const WoodlandContext& context);
    void RenderRays(const WoodlandContext& context);

private:
    friend struct CVelmoraAppTestAccess;

    // The shafts are drawn from quality 3 on; below it they leave the scene.
    bool m_bSunRaysEnabled = true;
    std::unique_ptr<SunRays> m_SunRays;
    std::unique_ptr<SunRay> m_SunRay;
    SunRaysValues m_Values;
};
