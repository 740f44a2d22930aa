/*
 * Repeats a six-corner pattern for each quad, so corner 3 of quad 2 becomes index 11.
 */
#include "Graphics/TextVertex.h"

void WriteQuadIndices(WORD* out, int count, const int (&corners)[6])
{
    if (count > MaxQuadsPer16BitDraw) count = MaxQuadsPer16BitDraw;
    for (int quad = 0; quad < count; ++quad)
        for (int i = 0; i < 6; ++i) *out++ = WORD(quad * 4 + corners[i]);
}
