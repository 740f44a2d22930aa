// The texts and the pick choice of the object-information view: a vertex
// format as its semantics, colours and map-type letters, and which object a
// click selects among those under the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "S: POSITION NORMAL TEXCOORD0(2) " and so on, from a fixed-function format;
// the tangent stream and the bone stream are named after it when present.
std::string VertexFormatText(uint32_t nFVF, bool bTangentFrames, bool bBoneMode);
std::string FormatColor(float r, float g, float b, float a);
// The letters of the eleven material map types ("D", "B", "Da", ...); empty
// for another type.
const char* MapTypeLetters(int nType);

struct PickHit {
    float fDistance;
    int nIndex; // in the view's registered list
};

// Hits with a distance above 0 are ordered near to far (ties keep their
// order); the one after the last pick is chosen, wrapping to the nearest, so
// repeated clicks on one pixel cycle through what lies under it. -1 without
// a hit.
int ChooseNextPick(std::vector<PickHit> hits, int nLastPick);
