// The scene application's own tuning values: the frame's background, mip-map bias and ambient colour, each light's
// colour ("Light.<light>."), the glow pass's sizes, the fountain's turning water, the depth bias of the z-fill pass,
// and the values of the bump-mapped material families. The features' values are declared beside them.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

// The prefixes the scene library's own sets take in the woodland: the main scene's lights ("Scene.D01.Range",
// Scene/LightTuningValues.h) and the glow pass (Scene/Glow/GlowValues.h).
inline constexpr char kSceneTuningPrefix[] = "Scene.";
inline constexpr char kGlowTuningPrefix[] = "Glow";

// Bound to their setters at set-up, so that a console edit reaches them at once.
struct FrameValues : TuningControl::CValueSet {
    FrameValues() : CValueSet("Woodland") { }

    TuningControl::CColor background {this, "BackgroundColor.", "rgb"};
    TuningControl::CNumber mipMapBias {this, "MipMapLODBias"};
    // Also the ambient colour of the objects the ambient list names.
    TuningControl::CColor ambient {this, "Ambient.", "rgb"};
};

// One light of the main scene, by its tuning name ("D01"); a light the values file lacks keeps its own colour.
struct LightColorValues : TuningControl::CValueSet {
    explicit LightColorValues(const std::string& light = std::string()) : CValueSet("Lights", {{"light", light}}) { }

    TuningControl::CColor color {this, "Light.<light>.Color.", "rgb"};
};

// Read once, when the glow pass is made.
struct GlowSizeValues : TuningControl::CValueSet {
    GlowSizeValues() : CValueSet("Glow") { }

    TuningControl::CNumber blurSize {this, "Glow.BlurSize"};
    TuningControl::CNumber height {this, "Glow.Height"};
    TuningControl::CNumber width {this, "Glow.Width"};
};

// One turning object by its name: degrees a second about its own Z axis.
struct RotationObjectValues : TuningControl::CValueSet {
    explicit RotationObjectValues(const std::string& object = std::string())
        : CValueSet("RotationObjects", {{"object", object}})
    { }

    TuningControl::CNumber speed {this, "RotationObjects.<object>.speed"};
};

// The depth pre-pass's bias; the player never draws the pass, and the values file leaves it out.
struct ZFillValues : TuningControl::CValueSet {
    ZFillValues() : CValueSet("ZFill") { }

    TuningControl::CNumber depthBias {this, "ZBias"};
};

// A bump-mapped material family ("Metal_lm"); the player sets up none, and the values file holds none of them.
struct MaterialFamilyValues : TuningControl::CValueSet {
    explicit MaterialFamilyValues(const std::string& family = std::string())
        : CValueSet("Materials", {{"family", family}})
    { }

    TuningControl::CNumber specularPower {this, "Effects.<family>.BumpSpecularPow"};
    TuningControl::CNumber specularLevel {this, "Effects.<family>.BumpSpecularLevel"};
    TuningControl::CNumber diffuseLevel {this, "Effects.<family>.BumpDiffuseLevel"};
};

// The family's environment materials only.
struct MaterialEnvironmentValues : TuningControl::CValueSet {
    explicit MaterialEnvironmentValues(const std::string& family = std::string())
        : CValueSet("Materials", {{"family", family}})
    { }

    TuningControl::CNumber fresnelPower {this, "Effects.<family>.FresnelPower"};
};

// A glowing material's glow, by the word after its name's first "_" ("Lamp").
struct MaterialGlowValues : TuningControl::CValueSet {
    explicit MaterialGlowValues(const std::string& glow = std::string()) : CValueSet("Materials", {{"glow", glow}}) { }

    TuningControl::CNumber brightness {this, "Effects.<glow>.GlowBrightness"};
    TuningControl::CColor color {this, "Effects.<glow>.GlowColor.", "rgb"};
};
