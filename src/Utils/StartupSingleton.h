#pragma once

// A process-wide object that is null at start, created on first use by its owner
// and deleted at exit when set. The slot needs only a declaration of T: the
// deleter is taken where the owner creates the object and T is complete.
template <class T> class CStartupSingleton {
public:
    CStartupSingleton() = default;
    CStartupSingleton(const CStartupSingleton&) = delete;
    CStartupSingleton& operator=(const CStartupSingleton&) = delete;
    ~CStartupSingleton() { Reset(); }

    T* Get() const { return m_pObject; }

    // The object, made by make() (which returns a new T) on first use. The maker
    // runs in the caller, so a private constructor stays private.
    template <class Make> T* GetOrCreate(Make make) { return m_pObject ? m_pObject : Set(make()); }

    // Takes ownership of pObject (which may be null), deleting any earlier one.
    T* Set(T* pObject)
    {
        Reset();
        m_pObject = pObject;
        m_pfnDelete = [](T* p) { delete p; };
        return pObject;
    }

    void Reset()
    {
        T* pObject = m_pObject;
        m_pObject = nullptr;
        if (pObject && m_pfnDelete) m_pfnDelete(pObject);
    }

private:
    T* m_pObject = nullptr;
    void (*m_pfnDelete)(T*) = nullptr;
};
