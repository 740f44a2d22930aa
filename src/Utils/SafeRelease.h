#pragma once

// Releases a COM interface and clears the pointer; safe on null.
template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}
