/*
 * Changes a device's gamma ramp and puts the old one back. The first Apply stores the normalized
 * ramp, each Apply computes from that stored copy, and Restore sends it to the device, doing
 * nothing before a first Apply.
 */
#include "Utils/GammaRamp.h"

#include <algorithm>
#include <cmath>

namespace {

// Equal neighbours pass; the final comparison is what rejects a flat channel.
bool IsRising(const WORD* channel)
{
    for (int i = 1; i < 256; ++i)
        if (channel[i] < channel[i - 1]) return false;
    return channel[255] > channel[0];
}

WORD ToEntry(double value)
{
    // Converting a double outside WORD's range is undefined, so both ends are clamped before the
    // cast.
    if (!(value > 0.0)) return 0; // also NaN
    if (value >= 65535.0) return 65535;
    return WORD(value);
}

} // namespace

D3DGAMMARAMP CSavedGammaRamp::Identity()
{
    D3DGAMMARAMP ramp;
    // 257 spreads 0..255 over the full 16 bits: 255 * 257 = 65535.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 257);
    return ramp;
}

D3DGAMMARAMP CSavedGammaRamp::Normalize(const D3DGAMMARAMP& reported)
{
    if (!IsRising(reported.red) || !IsRising(reported.green) || !IsRising(reported.blue)) return Identity();
    WORD highest = 0;
    for (int i = 0; i < 256; ++i) {
        highest = std::max(highest, std::max(reported.red[i], std::max(reported.green[i], reported.blue[i])));
    }
    // One maximum serves all three channels, so they are scaled together or not at all and keep
    // their balance.
    if (highest > 255) return reported;
    D3DGAMMARAMP scaled;
    for (int i = 0; i < 256; ++i) {
        scaled.red[i] = WORD(reported.red[i] * 257);
        scaled.green[i] = WORD(reported.green[i] * 257);
        scaled.blue[i] = WORD(reported.blue[i] * 257);
    }
    return scaled;
}

void CSavedGammaRamp::Apply(IDirect3DDevice9* device, DXUtil::GammaFunction function, double parameter)
{
    if (!device || !function) return;
    if (!m_bSaved) {
        // A device that cannot report leaves the ramp as it was given.
        D3DGAMMARAMP reported = Identity();
        device->GetGammaRamp(0, &reported);
        m_saved = Normalize(reported);
        m_bSaved = true;
    }
    // Working on a copy keeps repeated calls from compounding; entries 0 and 1 keep their saved
    // values.
    D3DGAMMARAMP ramp = m_saved;
    WORD* channels[3] = {ramp.red, ramp.green, ramp.blue};
    for (WORD* channel : channels)
        for (int i = 2; i < 256; ++i) channel[i] = ToEntry(function(channel[i], parameter));
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

void CSavedGammaRamp::Restore(IDirect3DDevice9* device)
{
    if (!device || !m_bSaved) return;
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &m_saved);
}
