// The woodland's bat flock over the units scene: as many clones of the scene's bat template as the graphics quality
// asks for, flown by Boids with the steering weights of the "Boids." tuning values, one step every frame.
#pragma once

#include "Boids/BoidsValues.h"

class Boids;
struct WoodlandContext;

class BoidsFeature {
public:
    // Clones the units scene's bat template into as many bats as the graphics quality asks for.
    void InitBoids(const WoodlandContext& context);
    // The "Boids." tuning values into the flock and every bat.
    void ApplyBoidsSettings(const WoodlandContext& context);
    // One frame of the flock, split into bounded steps when smoothing is on.
    void UpdateBoids(const WoodlandContext& context);
    // The flock; null before InitBoids.
    Boids* GetFlock() const { return m_pBoids; }

private:
    friend struct CVelmoraAppTestAccess;

    bool m_bBoidsEnabled = true;
    // Created by InitBoids; like the units scene it flies over, it lives until the process ends.
    Boids* m_pBoids = nullptr;
    BoidsValues m_Values;
};
