// Vertex format, colour and map texts and the pick cycle of the
// object-information view.
#include "Scene/ObjectInformationText.h"

#include "Utils/FormatString.h"

#include <algorithm>

// Stateless helpers that turn a vertex format, a colour or a map type into text and choose the
// next object of a click cycle. VertexFormatText tests the format's bit fields in a fixed order,
// so 0x112 gives "S: POSITION NORMAL TEXCOORD0(2) ". ChooseNextPick filters and sorts its own copy
// of the hits, leaving the caller's list as it was.
std::string VertexFormatText(uint32_t nFVF, bool bTangentFrames, bool bBoneMode)
{
    std::string text = "S: ";
    switch (nFVF & 0x400E) {
    case 0x2: text += "POSITION "; break;
    case 0x4: text += "POSITION_RHW "; break;
    case 0x6: text += "POSITION_B1 "; break;
    case 0x8: text += "POSITION_B2 "; break;
    case 0xA: text += "POSITION_B3 "; break;
    case 0xC: text += "POSITION_B4 "; break;
    case 0xE: text += "POSITION_B5 "; break;
    case 0x4002: text += "POSITION_W "; break;
    default: break;
    }
    if (nFVF & 0x10) text += "NORMAL ";
    if (nFVF & 0x40) text += "COLOR0 ";
    if (nFVF & 0x80) text += "COLOR1 ";
    const int nSets = (nFVF >> 8) & 0xF;
    // Indexed by a set's two size bits, whose codes are not in order of width: 3 means one float.
    static const int Widths[4] = {2, 3, 4, 1};
    for (int i = 0; i < nSets; ++i) {
        // Sets past the eighth have no size bits: two floats, as the format defaults.
        const int nBits = i < 8 ? (nFVF >> (16 + 2 * i)) & 3 : 0;
        text += FormatString("TEXCOORD%i(%i) ", i, Widths[nBits]);
    }
    if (bTangentFrames) text += " S: TANGENT BINORMAL ";
    if (bBoneMode) text += " S: TEXCOORD0(3) BLENDINDICES ";
    return text;
}

std::string FormatColor(float r, float g, float b, float a)
{
    return FormatString("%.2f %.2f %.2f %.2f", r, g, b, a);
}

const char* MapTypeLetters(int nType)
{
    static const char* const Letters[11] = {"D", "D", "D", "B", "E", "A", "L", "Da", "Ea", "P", "S"};
    return nType >= 0 && nType < 11 ? Letters[nType] : "";
}

int ChooseNextPick(std::vector<PickHit> hits, int nLastPick)
{
    // The negated test also drops a NaN distance, which would break the ordering the sort relies
    // on.
    hits.erase(std::remove_if(hits.begin(), hits.end(), [](const PickHit& h) { return !(h.fDistance > 0.0f); }),
            hits.end());
    if (hits.empty()) return -1;
    std::stable_sort(
            hits.begin(), hits.end(), [](const PickHit& a, const PickHit& b) { return a.fDistance < b.fDistance; });
    // With index 7 at distance 3 and index 2 at distance 5, a last pick of 7 gives 2, and a last
    // pick of 2 wraps to 7.
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].nIndex == nLastPick) return hits[(i + 1) % hits.size()].nIndex;
    return hits.front().nIndex;
}
