#include "Utils/SettingsTree.h"

#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/SystemUtils.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// Room for the registry's longest names and data the tree reads; one byte
// more keeps a terminator after data stored without one.
const DWORD kNameChars = 2048;
const DWORD kDataBytes = 2048;

void SplitPath(const std::string& strPath, std::string& strHead, std::string& strRest)
{
    size_t nSlash = strPath.find('/');
    strHead = strPath.substr(0, nSlash);
    strRest = nSlash == std::string::npos ? std::string() : strPath.substr(nSlash + 1);
}

bool HasKnownPrefix(const char* szData)
{
    return (szData[0] == '1' || szData[0] == '2' || szData[0] == '3') && szData[1] == ':' && szData[2] == ' ';
}

} // namespace

std::string SettingValueText(const CSettingsValue& Value)
{
    switch (Value.GetType()) {
    case CSettingsValue::TYPE_FLOAT:
        return FormatString("%u: %f", Value.GetType(), static_cast<double>(Value.GetFloat()));
    case CSettingsValue::TYPE_INT: return FormatString("%u: %i", Value.GetType(), Value.GetInt());
    case CSettingsValue::TYPE_STRING:
        // Built by hand: a string is stored whole, however long.
        return Value.GetString().empty() ? std::string() : "3: " + Value.GetString();
    default: return std::string();
    }
}

CSettingsTree::CSettingsTree() : m_bUse64BitView(IsWow64()) { }

CSettingsTree::~CSettingsTree()
{
    DeleteAll();
}

void CSettingsTree::DeleteAll()
{
    for (auto& Entry : m_Entries) delete Entry.second.GetSubtree();
    m_Entries.clear();
}

CSettingsValue& CSettingsTree::Get(const std::string& strPath)
{
    std::string strHead, strRest;
    SplitPath(strPath, strHead, strRest);

    auto It = m_Entries.find(strHead);
    if (It == m_Entries.end()) {
        if (strRest.empty()) return m_Entries[strHead];
        CSettingsTree* pSubtree = new CSettingsTree;
        m_Entries[strHead] = CSettingsValue(pSubtree);
        return pSubtree->Get(strRest);
    }
    if (strRest.empty()) return It->second;
    if (CSettingsTree* pSubtree = It->second.GetSubtree()) return pSubtree->Get(strRest);
    throw Node::KeyNotFound();
}

CSettingsValue& CSettingsTree::GetOr(const std::string& strPath, const std::string& strFallbackPath)
{
    CSettingsValue& Value = Get(strPath);
    if (Value.GetType() != CSettingsValue::TYPE_EMPTY) return Value;
    return Get(strFallbackPath);
}

bool CSettingsTree::HasValue(const std::string& strPath, unsigned nType) const
{
    std::string strHead, strRest;
    SplitPath(strPath, strHead, strRest);

    auto It = m_Entries.find(strHead);
    if (It == m_Entries.end()) return false;
    if (strRest.empty()) return It->second.GetType() == nType;
    const CSettingsTree* pSubtree = It->second.GetSubtree();
    return pSubtree && pSubtree->HasValue(strRest, nType);
}

bool CSettingsTree::SaveToRegistry(HKEY hRoot, const char* szSubkey)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(hRoot, szSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                RegistryAccess(KEY_SET_VALUE, m_bUse64BitView), nullptr, &hKey, nullptr)
            != ERROR_SUCCESS)
        return false;

    bool bResult = true;
    for (auto& Entry : m_Entries) {
        if (CSettingsTree* pSubtree = Entry.second.GetSubtree()) {
            if (!pSubtree->SaveToRegistry(hKey, Entry.first.c_str())) {
                bResult = false;
                break;
            }
            continue;
        }
        std::string strText = SettingValueText(Entry.second);
        if (strText.empty()) continue;
        if (RegSetValueExA(hKey, Entry.first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(strText.c_str()),
                    static_cast<DWORD>(strText.size() + 1))
                != ERROR_SUCCESS) {
            bResult = false;
            break;
        }
    }
    if (bResult) RegFlushKey(hKey);
    RegCloseKey(hKey);
    return bResult;
}

bool CSettingsTree::LoadFromRegistry(HKEY hRoot, const char* szSubkey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, szSubkey, 0, RegistryAccess(KEY_READ, m_bUse64BitView), &hKey) != ERROR_SUCCESS)
        return false;
    DWORD nValueCount = 0;
    bool bResult = RegQueryInfoKeyA(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nValueCount, nullptr,
                           nullptr, nullptr, nullptr)
                    == ERROR_SUCCESS
            && LoadSubkeys(hKey);
    if (bResult) LoadValues(hKey, nValueCount);
    RegCloseKey(hKey);
    return bResult;
}

bool CSettingsTree::LoadSubkeys(HKEY hKey)
{
    char szName[kNameChars];
    for (DWORD nIndex = 0; RegEnumKeyA(hKey, nIndex, szName, sizeof(szName)) == ERROR_SUCCESS; ++nIndex) {
        CSettingsTree* pSubtree = nullptr;
        try {
            if (!HasValue(szName, CSettingsValue::TYPE_SUBTREE)) {
                CSettingsValue& Value = Get(szName);
                Value = CSettingsValue(new CSettingsTree);
            }
            pSubtree = Get(szName).GetSubtree();
        } catch (const Node::KeyNotFound&) {
            LogPrintf(&MainLog, "Warning: settings key \"%s\" skipped: its path runs through a value\n", szName);
            continue;
        }
        if (!pSubtree->LoadFromRegistry(hKey, szName)) return false;
    }
    return true;
}

void CSettingsTree::LoadValues(HKEY hKey, DWORD nValueCount)
{
    char szName[kNameChars];
    std::vector<char> Data(kDataBytes + 1);
    std::vector<char> Text(kDataBytes + 1);
    for (DWORD nIndex = 0; nIndex < nValueCount; ++nIndex) {
        DWORD nNameChars = kNameChars;
        DWORD nDataBytes = kDataBytes;
        if (RegEnumValueA(hKey, nIndex, szName, &nNameChars, nullptr, nullptr, reinterpret_cast<BYTE*>(Data.data()),
                    &nDataBytes)
                != ERROR_SUCCESS)
            continue;
        Data[nDataBytes] = '\0';
        if (!HasKnownPrefix(Data.data())) continue;

        // "%u: %[^\t]": the type, then the text up to the first tab; a value
        // with no text reads as empty, never as another value's text.
        unsigned nType = 0;
        Text[0] = '\0';
        sscanf(Data.data(), "%u: %[^\t]", &nType, Text.data());

        CSettingsValue Value;
        if (nType == CSettingsValue::TYPE_FLOAT) {
            float fValue = 0.0f;
            sscanf(Text.data(), "%f", &fValue);
            Value = CSettingsValue(fValue);
        } else if (nType == CSettingsValue::TYPE_INT) {
            int nValue = 0;
            sscanf(Text.data(), "%i", &nValue);
            Value = CSettingsValue(nValue);
        } else {
            Value = CSettingsValue(std::string(Text.data()));
        }

        try {
            CSettingsValue& Target = Get(szName);
            delete Target.GetSubtree(); // a subkey of the same name loaded before
            Target = std::move(Value);
        } catch (const Node::KeyNotFound&) {
            // A stray value like "A/B" next to a plain value "A" must not end
            // the program's start; the rest of the key still loads.
            LogPrintf(&MainLog, "Warning: settings value \"%s\" skipped: its path runs through a value\n", szName);
        }
    }
}

void CSettingsTree::SaveToTextFile(const char* szFileName) const
{
    std::ofstream Out(szFileName, std::ios::out | std::ios::trunc);
    if (!Out) return;
    SaveToTextFile(Out, std::string());
}

void CSettingsTree::SaveToTextFile(std::ostream& Out, const std::string& strPrefix) const
{
    for (const auto& Entry : m_Entries) {
        const CSettingsValue& Value = Entry.second;
        if (const CSettingsTree* pSubtree = Value.GetSubtree()) {
            pSubtree->SaveToTextFile(Out, strPrefix + Entry.first + "/");
            continue;
        }
        Out << strPrefix << Entry.first << '\n' << Value.GetType() << '\n';
        switch (Value.GetType()) {
        case CSettingsValue::TYPE_FLOAT: Out << Value.GetFloat() << '\n'; break;
        case CSettingsValue::TYPE_INT: Out << Value.GetInt() << '\n'; break;
        case CSettingsValue::TYPE_STRING: Out << Value.GetString() << '\n'; break;
        default: break;
        }
    }
}

void CSettingsTree::SetFromFile(const char* szPath, CSettingsValue&& Value)
{
    try {
        CSettingsValue& Target = Get(szPath);
        if (CSettingsTree* pSubtree = Target.GetSubtree()) {
            LogPrintf(&MainLog, "Warning: settings value \"%s\" replaces the subtree of that name and its values\n",
                    szPath);
            delete pSubtree;
        }
        Target = std::move(Value);
    } catch (const Node::KeyNotFound&) {
        LogPrintf(&MainLog, "Warning: settings value \"%s\" skipped: its path runs through a value\n", szPath);
    }
}

bool CSettingsTree::LoadFromTextFile(const char* szFileName)
{
    std::ifstream In(szFileName);
    if (!In) return false;
    const std::streamsize kLineBytes = 200;
    char szPath[kLineBytes];
    while (In.getline(szPath, kLineBytes)) {
        unsigned nType = 0;
        if (!(In >> nType)) break;
        In.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (nType == CSettingsValue::TYPE_FLOAT || nType == CSettingsValue::TYPE_INT) {
            float fValue = 0.0f;
            int nValue = 0;
            if (nType == CSettingsValue::TYPE_FLOAT ? !(In >> fValue) : !(In >> nValue)) break;
            In.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            SetFromFile(szPath, nType == CSettingsValue::TYPE_FLOAT ? CSettingsValue(fValue) : CSettingsValue(nValue));
        } else if (nType == CSettingsValue::TYPE_STRING) {
            char szText[kLineBytes];
            if (!In.getline(szText, kLineBytes)) break;
            SetFromFile(szPath, CSettingsValue(szText));
        }
    }
    return true;
}
