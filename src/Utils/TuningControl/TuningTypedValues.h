#pragma once

// The types a declared tuning value has (TuningValueSet.h): a switch, a number, a vector, a colour. Each is a member
// of its owner's set, declared with its dotted name:
//
//     struct GrassRenderValues : TuningControl::CValueSet {
//         GrassRenderValues() : CValueSet("Grass") { }
//         TuningControl::CSwitch frustumCulling {this, "Grass.UseFrustumCulling"};
//         TuningControl::CVector<4> waveSpeed {this, "Grass.WaveSpeed.", "XYZW"};
//     };
//
// and read as what it is: frustumCulling.IsOn(), waveSpeed[2]. A value always reads its leaf as it stands now, so a
// console edit shows at the next read. Bind hands the tree's callbacks the value's own names.

#include "Utils/TuningControl/TuningControlClass.h"
#include "Utils/TuningControl/TuningValueSet.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// On or off. What "on" means is decided here alone, by the switch's kind: above 0.5 unless its declaration names
// another, so 0, negative values and 0.5 itself are off and 1 is on (the console keeps a switch it edits at 0 or 1; a
// number half-way reads off). A few of the scene's switches have always been read another way, and a hand-edited
// file's 0.3 or 0.5 must keep meaning what it meant: those declare their kind.
class TuningControl::CSwitch : public CDeclaredValue {
public:
    enum class On {
        AboveHalf,
        // Any value above 0: 0.3 is on.
        AboveZero,
        // 0.5 and above: 0.5 is on.
        FromHalf,
    };

    CSwitch(CValueSet* set, const char* name, On on = On::AboveHalf)
        : CDeclaredValue(set, name, "", Reads::Switch), m_On(on)
    { }

    bool IsOn() const { return IsOnValue(Read(0), m_On); }
    void StartAt(bool on) { CDeclaredValue::StartAt(0, on ? 1.0f : 0.0f); }
    // A switch code turns (a console "button" that code turns off again), stored as 1 or 0.
    void Set(bool on) { Write(0, on ? 1.0f : 0.0f); }
    // Called now and after every console edit of the switch, with its state.
    void Bind(const std::function<void(bool)>& callback) const;

    static bool IsOnValue(float value, On on = On::AboveHalf);

private:
    On m_On;
};

class TuningControl::CNumber : public CDeclaredValue {
public:
    CNumber(CValueSet* set, const char* name) : CDeclaredValue(set, name, "") { }

    float Get() const { return Read(0); }
    // A number code writes into the tree (a default it fills in), as it stands.
    void Set(float value) { Write(0, value); }
    // Cut toward zero, held within int's range (not a number reads 0), as the console shows an integer value.
    int GetInt() const;
    void StartAt(float value) { CDeclaredValue::StartAt(0, value); }
    // Called now and after every console edit of the number.
    void Bind(const Callback1& callback) const;
};

// N numbers, one leaf each, the name followed by a component's character ("Boids.AreaPosition." with "xyz") or by
// a component's word ("Glow.ViewportExtents." with "Left", "Top", "Right", "Bottom"). The compiler checks the count.
template <std::size_t N> class TuningControl::CVector : public CDeclaredValue {
    static_assert(N >= 2 && N <= 4, "a vector has two to four components");

public:
    CVector(CValueSet* set, const char* name, const char (&components)[N + 1]) : CDeclaredValue(set, name, components)
    { }
    CVector(CValueSet* set, const char* name, const std::array<const char*, N>& components)
        : CDeclaredValue(set, name, std::vector<std::string>(components.begin(), components.end()))
    { }

    float operator[](std::size_t component) const { return Read(component); }
    std::array<float, N> Get() const
    {
        std::array<float, N> values;
        for (std::size_t i = 0; i < N; ++i) values[i] = Read(i);
        return values;
    }
    void Set(const std::array<float, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i) Write(i, values[i]);
    }
    // What each component starts at when the values file lacks it: data's own value.
    void StartAt(const std::array<float, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i) CDeclaredValue::StartAt(i, values[i]);
    }
    // Called now and after every console edit of a component, with all of them.
    void Bind(const typename CBinding<N>::Callback& callback) const
    {
        TuningControl* tuning = BoundTuning();
        if (!tuning) return;
        const std::vector<std::string> names = GetNames();
        if constexpr (N == 2)
            tuning->BindValue2(names[0], names[1], callback);
        else if constexpr (N == 3)
            tuning->BindValue3(names[0], names[1], names[2], callback);
        else
            tuning->BindValue4(names[0], names[1], names[2], names[3], callback);
    }
};

// Red, green and blue: the name followed by the three components' characters, "Fog.Color." with "rgb" or "Fog.Color"
// with "RGB".
class TuningControl::CColor : public CDeclaredValue {
public:
    CColor(CValueSet* set, const char* name, const char (&components)[4]) : CDeclaredValue(set, name, components) { }

    float R() const { return Read(0); }
    float G() const { return Read(1); }
    float B() const { return Read(2); }
    // What each channel starts at when the values file lacks it: data's own colour.
    void StartAt(float r, float g, float b)
    {
        CDeclaredValue::StartAt(0, r);
        CDeclaredValue::StartAt(1, g);
        CDeclaredValue::StartAt(2, b);
    }
    // Called now and after every console edit of a channel, with all three.
    void Bind(const Callback3& callback) const;
};
