#pragma once

// Intrusive reference count. The count is 0 after construction; the holder adds
// the first reference, and releasing the last one deletes the object.
class RefCounter {
public:
    RefCounter() = default;
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (m_refCount-- == 1) delete this;
    }
    int GetRefCount() const { return m_refCount; }

protected:
    virtual ~RefCounter() = default;

private:
    int m_refCount = 0;
};
