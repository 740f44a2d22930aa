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
// The prefix of the device fog's values in the woodland's file.
inline constexpr char kFogTuningPrefix[] = "Fog.";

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

// The device fog, read every frame under a prefix ("Fog." in the woodland's file): ApplyFogValues.
struct DeviceFogValues : TuningControl::CValueSet {
    explicit DeviceFogValues(const std::string& prefix = kFogTuningPrefix) : CValueSet("Fog", {{"prefix", prefix}}) { }

    TuningControl::CColor color {this, "<prefix>Color", "RGB"};
    // 0 (none) to 3 (linear), as FogModeFromValue reads it.
    TuningControl::CNumber mode {this, "<prefix>Mode"};
    TuningControl::CNumber density {this, "<prefix>Density"};
    TuningControl::CNumber linearStart {this, "<prefix>LinearStart"};
    TuningControl::CNumber linearEnd {this, "<prefix>LinearEnd"};
};

// A texture shown on the screen while tuning, placed by the values under its prefix ("<image>.X"): DrawTuningImage.
// The values file holds none; each starts at its default, the image hidden.
struct TuningImageValues : TuningControl::CValueSet {
    explicit TuningImageValues(const std::string& image = std::string()) : CValueSet("TuningImage", {{"image", image}})
    {
        MayBeAbsent();
        enable.StartAt(0.0f);
        x.StartAt(200.0f);
        y.StartAt(10.0f);
        width.StartAt(300.0f);
        height.StartAt(300.0f);
        alpha.StartAt(255.0f);
    }

    // Any value but 0 shows the image (a number, not a switch: a switch reads only above a half as on).
    TuningControl::CNumber enable {this, "<image>.Enable"};
    TuningControl::CNumber x {this, "<image>.X"};
    TuningControl::CNumber y {this, "<image>.Y"};
    TuningControl::CNumber width {this, "<image>.Width"};
    TuningControl::CNumber height {this, "<image>.Height"};
    TuningControl::CNumber alpha {this, "<image>.Alpha"};
};
