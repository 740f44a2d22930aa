// Noise on an object's world matrix each frame: CNoiseRotation turns the
// object about its own axes by the noise angles, CNoiseTranslation shifts it
// in world space (the camera rocking and the falling leaves use these two), and
// NoiseScaleModifier scales it along its own axes.
#pragma once

#include "Scene/NoiseCoord.h"
#include "Scene/ObjectModifier.h"

class CNoiseRotation : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;
};

class CNoiseTranslation : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;
};

class NoiseScaleModifier : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;
};
