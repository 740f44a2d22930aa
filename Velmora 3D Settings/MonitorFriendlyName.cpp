// A monitor's own name (its EDID product name) through WMI's WmiMonitorID,
// matched to the display device by manufacturer and product code.
#include "MonitorTables.h"

#include "Utils/ComPtr.h"

#include <oleauto.h>
#include <wbemidl.h>

namespace {

// The class and interface ids of WMI's locator are spelled out here, so linking needs no library
// that defines them.
const GUID kClsidWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const GUID kIidWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
// An upper bound on the name that holds even when the monitor reports a greater length.
const size_t kMaxNameLength = 63;

std::wstring ToWide(const char* szText)
{
    // Only 255 of the 256 zeroed elements are offered, so the last one stays zero and the text is
    // terminated even when the conversion fails.
    wchar_t szWide[256] = {};
    MultiByteToWideChar(CP_ACP, 0, szText, -1, szWide, 255);
    return szWide;
}

// The low bytes of the first n elements of an integer array property.
std::string NameFromCodes(const VARIANT& Codes, unsigned nLength)
{
    std::string strName;
    if (!(Codes.vt & VT_ARRAY) || !Codes.parray) return strName;
    // These start values describe an empty range: if the bounds can't be read, the loop below
    // doesn't run and the name stays empty.
    LONG nLower = 0, nUpper = -1;
    SafeArrayGetLBound(Codes.parray, 1, &nLower);
    SafeArrayGetUBound(Codes.parray, 1, &nUpper);
    // The copy ends at whichever comes first: the end of the array, the reported length or
    // kMaxNameLength. With nLength 3, the codes 65, 66, 67, 0, 0 give "ABC" without the padding
    // zeros.
    for (LONG i = nLower; i <= nUpper && strName.size() < nLength && strName.size() < kMaxNameLength; ++i) {
        VARIANT Element;
        VariantInit(&Element);
        LONG nIndex = i;
        long nCode = 0;
        // VT_TYPEMASK strips the VT_ARRAY flag and leaves the element type, which decides how
        // large a variable SafeArrayGetElement needs to write into.
        if ((Codes.vt & VT_TYPEMASK) == VT_VARIANT) {
            if (SUCCEEDED(SafeArrayGetElement(Codes.parray, &nIndex, &Element))
                    && SUCCEEDED(VariantChangeType(&Element, &Element, 0, VT_I4)))
                nCode = Element.lVal;
            // The element is a copy owned by this pass, so it is cleared whether or not the
            // conversion worked.
            VariantClear(&Element);
        } else if ((Codes.vt & VT_TYPEMASK) == VT_I4 || (Codes.vt & VT_TYPEMASK) == VT_UI4) {
            SafeArrayGetElement(Codes.parray, &nIndex, &nCode);
        } else if ((Codes.vt & VT_TYPEMASK) == VT_I2 || (Codes.vt & VT_TYPEMASK) == VT_UI2) {
            // Two-byte elements need a two-byte target. The sign extension in the assignment to
            // nCode does no harm, because only the low byte is used.
            short nShort = 0;
            SafeArrayGetElement(Codes.parray, &nIndex, &nShort);
            nCode = nShort;
        } else {
            // The type is the same for the whole array, so an unsupported one ends the loop on its
            // first pass with an empty name.
            break;
        }
        strName += static_cast<char>(nCode & 0xFF);
    }
    return strName;
}

} // namespace

// COM must already be initialized on the calling thread, otherwise creating the locator fails.
// Every failure on the way gives an empty name, which NameMonitor replaces with the device string.
std::string GetMonitorFriendlyName(const DISPLAY_DEVICEA& Device)
{
    const std::wstring strKey = GetDeviceIdKey(ToWide(Device.DeviceID));
    std::string strName;

    CComPtr<IWbemLocator> pLocator;
    CComPtr<IWbemServices> pServices;
    CComPtr<IEnumWbemClassObject> pResults;
    if (FAILED(CoCreateInstance(kClsidWbemLocator, nullptr, CLSCTX_INPROC_SERVER, kIidWbemLocator,
                reinterpret_cast<void**>(&pLocator))))
        return strName;
    // WMI's methods take BSTRs, which carry their length in front of the text, so a plain wide
    // literal won't do. The caller keeps ownership and frees them after the call.
    BSTR strNamespace = SysAllocString(L"ROOT\\WMI");
    const HRESULT hrConnect
            = pLocator->ConnectServer(strNamespace, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &pServices);
    SysFreeString(strNamespace);
    if (FAILED(hrConnect) || !pServices) return strName;
    // WMI answers under the caller's identity, so the proxy has to allow impersonation before the
    // query is sent.
    CoSetProxyBlanket(pServices.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
            RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

    BSTR strLanguage = SysAllocString(L"WQL");
    BSTR strQuery = SysAllocString(L"SELECT * FROM WmiMonitorID");
    // With these flags the call returns before the results are ready, so a failure of the query
    // may show only in Next, where it ends the loop.
    const HRESULT hrQuery = pServices->ExecQuery(
            strLanguage, strQuery, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &pResults);
    SysFreeString(strQuery);
    SysFreeString(strLanguage);
    if (FAILED(hrQuery) || !pResults) return strName;

    for (;;) {
        CComPtr<IWbemClassObject> pObject;
        ULONG nReturned = 0;
        // At the end of the results Next returns a success code with a count of 0, so FAILED alone
        // would not end the loop.
        if (FAILED(pResults->Next(WBEM_INFINITE, 1, &pObject, &nReturned)) || nReturned == 0 || !pObject) break;

        VARIANT Instance;
        VariantInit(&Instance);
        // The two ids differ in their outer parts, so only the keys are compared:
        // "DISPLAY\ABC1234\..." here and "MONITOR\ABC1234\..." from the display device both give
        // "ABC1234". An empty key is ruled out first, since an instance name without a backslash
        // also gives an empty key and would match it.
        const bool bMatch = SUCCEEDED(pObject->Get(L"InstanceName", 0, &Instance, nullptr, nullptr))
                && Instance.vt == VT_BSTR && Instance.bstrVal && !strKey.empty()
                && GetDeviceIdKey(Instance.bstrVal) == strKey;
        VariantClear(&Instance);
        if (!bMatch) continue;

        VARIANT Length, Codes;
        VariantInit(&Length);
        VariantInit(&Codes);
        unsigned nLength = 0;
        // A monitor may report no name at all; the length then stays 0 and the name array isn't
        // read.
        if (SUCCEEDED(pObject->Get(L"UserFriendlyNameLength", 0, &Length, nullptr, nullptr)) && Length.vt != VT_NULL
                && SUCCEEDED(VariantChangeType(&Length, &Length, 0, VT_UI2)))
            nLength = Length.uiVal;
        if (nLength && SUCCEEDED(pObject->Get(L"UserFriendlyName", 0, &Codes, nullptr, nullptr)) && Codes.vt != VT_NULL)
            strName = NameFromCodes(Codes, nLength);
        // Codes may own the whole array, so both variants are cleared on each pass that gets this
        // far.
        VariantClear(&Codes);
        VariantClear(&Length);
    }
    return strName;
}
