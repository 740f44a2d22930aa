// Small shared pieces of the audio classes: a scoped critical-section lock and
// the release of a COM interface that clears the pointer.
#pragma once

#include <windows.h>

class CCriticalSectionLock {
public:
    explicit CCriticalSectionLock(CRITICAL_SECTION& section) : m_Section(section) { EnterCriticalSection(&m_Section); }
    ~CCriticalSectionLock() { LeaveCriticalSection(&m_Section); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CRITICAL_SECTION& m_Section;
};

template <class T> void ReleaseInterface(T*& pInterface)
{
    if (pInterface) pInterface->Release();
    pInterface = nullptr;
}
