#pragma once

#include <windows.h>

// The symbolic name of an HRESULT ("D3DERR_INVALIDCALL", "E_OUTOFMEMORY") from
// the DirectX error-string tables, for log lines. Never null.
const char* GetDXErrorName(HRESULT hr);
