/*
 * Looks up an HRESULT's name, with a fallback for null.
 */
#include "Utils/DXErrorName.h"

#include <dxerr9.h>

const char* GetDXErrorName(HRESULT hr)
{
    const char* name = DXGetErrorString9A(hr);
    return name ? name : "Unknown";
}
