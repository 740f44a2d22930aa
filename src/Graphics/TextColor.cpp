#include "Graphics/TextColor.h"

BYTE PackColorChannel(float c)
{
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0; // not a number too: its conversion would be undefined
    return BYTE(int(c * 255.0f + 0.5f));
}

D3DCOLOR PackColor(float r, float g, float b, float a)
{
    return D3DCOLOR_ARGB(PackColorChannel(a), PackColorChannel(r), PackColorChannel(g), PackColorChannel(b));
}
