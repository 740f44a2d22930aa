// CComPtr: one COM interface reference, released when replaced or when it goes out of scope, so that no early return
// of a function that holds COM objects has to release them by hand.
#pragma once

#include <unknwn.h>

template <class T> class CComPtr {
public:
    CComPtr() = default;
    ~CComPtr() { Release(); }
    CComPtr(const CComPtr&) = delete;
    CComPtr& operator=(const CComPtr&) = delete;

    void Release()
    {
        if (m_p) {
            m_p->Release();
            m_p = nullptr;
        }
    }
    // The address to hand to a call that returns a new reference; drops the old one first.
    T** operator&()
    {
        Release();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
