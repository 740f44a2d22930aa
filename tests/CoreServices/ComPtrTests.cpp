// CComPtr against a stand-in COM object that counts its references: each reference it is handed is released once,
// when replaced through its address, when released early, and at the end of its scope.
#include "Utils/ComPtr.h"

#include <gtest/gtest.h>

namespace {

class CountedObject final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_nRefs; }
    ULONG Refs() const { return m_nRefs; }

    // What a creating call does: a new reference into the address it is given.
    void HandOut(IUnknown** pp)
    {
        AddRef();
        *pp = this;
    }

private:
    ULONG m_nRefs = 0;
};

TEST(ComPtr, EachReferenceItHoldsIsReleasedOnce)
{
    CountedObject first, second;
    {
        CComPtr<IUnknown> held;
        EXPECT_FALSE(held);
        first.HandOut(&held);
        EXPECT_TRUE(held);
        EXPECT_EQ(&first, held.Get());
        EXPECT_EQ(1u, first.Refs());

        second.HandOut(&held);
        EXPECT_EQ(0u, first.Refs()) << "handing its address on drops the old reference";
        EXPECT_EQ(1u, second.Refs());
        EXPECT_EQ(&second, held.Get());
    }
    EXPECT_EQ(0u, second.Refs()) << "released at the end of its scope";

    CComPtr<IUnknown> early;
    first.HandOut(&early);
    early.Release();
    EXPECT_EQ(0u, first.Refs());
    EXPECT_FALSE(early);
    early.Release();
    EXPECT_EQ(0u, first.Refs()) << "a second release releases nothing";
}

} // namespace
