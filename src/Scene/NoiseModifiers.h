// Noise on an object's world matrix each frame: CNoiseRotation turns the
// object about its own axes by the noise angles, CNoiseTranslation shifts it
// in world space (the camera rocking and the falling leaves use these two), and
// NoiseScaleModifier scales it along its own axes.
#pragma once

#include "Scene/NoiseCoord.h"
#include "Scene/ObjectModifier.h"

// The matrix a modifier made of its last noise vector: the scene's two walks a frame apply it at one time, and
// where the place did not move in between the second takes the first's.
struct NoiseMatrix {
    D3DXVECTOR3 noise;
    D3DXMATRIX matrix;
    bool made = false;
    // The matrix of this noise vector (compared as bits), made by make(noise, &matrix) when it is another.
    template <class Make> const D3DXMATRIX& For(const D3DXVECTOR3& v, Make make);
};

class CNoiseRotation : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;

private:
    NoiseMatrix m_Turn;
};

class CNoiseTranslation : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;

private:
    NoiseMatrix m_Shift;
};

class NoiseScaleModifier : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    const std::string& GetName() const override;
};
