#include "Utils/SettingsTree.h"

#include "Utils/FormatString.h"
#include "Utils/LoadBudget.h"
#include "Utils/Log.h"
#include "Utils/SettingsText.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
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

enum class TypedForm { None, Taken, Misshapen, UnknownType };

// A value's type and text. Only data that begins with exactly "1: ", "2: " or "3: " is a value of the tree: the forms
// it writes, and earlier versions and administrators' files with them. Its text is what "%u: %[^\t]" scans: past the
// blanks after the prefix (tabs among them) up to the next tab or the end; what follows a tab is a comment of whoever
// wrote the value, never part of it. Data in another form that begins with a number and ':' ("2:1", " 2: 5", "2 : 5",
// "4: x") looks like a value and is Misshapen, or of an UnknownType, for the log to say; data with no number and ':'
// at its start (the program's path, the playlist) is None, no value of the tree, never told of.
TypedForm ReadTypedText(const std::string& strData, unsigned& nType, std::string& strText)
{
    const auto SkipBlanks = [&strData](size_t nAt) {
        while (nAt < strData.size() && std::isspace(static_cast<unsigned char>(strData[nAt]))) ++nAt;
        return nAt;
    };
    if (strData.size() >= 3 && strData[0] >= '1' && strData[0] <= '3' && strData[1] == ':' && strData[2] == ' ') {
        nType = unsigned(strData[0] - '0');
        const size_t nFirst = SkipBlanks(3);
        const size_t nTab = strData.find('\t', nFirst);
        strText = strData.substr(nFirst, nTab == std::string::npos ? std::string::npos : nTab - nFirst);
        return TypedForm::Taken;
    }
    const size_t nStart = SkipBlanks(0);
    const size_t nSign = nStart < strData.size() && (strData[nStart] == '+' || strData[nStart] == '-') ? 1 : 0;
    size_t nDigitsEnd = nStart + nSign;
    while (nDigitsEnd < strData.size() && std::isdigit(static_cast<unsigned char>(strData[nDigitsEnd]))) ++nDigitsEnd;
    if (nDigitsEnd == nStart + nSign) return TypedForm::None;
    const size_t nColon = SkipBlanks(nDigitsEnd);
    if (nColon >= strData.size() || strData[nColon] != ':') return TypedForm::None;
    // Past the range of an unsigned: ULONG_MAX, no type.
    const unsigned long nNumber = std::strtoul(strData.c_str() + nStart, nullptr, 10);
    const bool bKnownType = nNumber >= CSettingsValue::TYPE_FLOAT && nNumber <= CSettingsValue::TYPE_STRING;
    return bKnownType ? TypedForm::Misshapen : TypedForm::UnknownType;
}

// Logs a stored value the tree does not take, at most this much of its text quoted: once a run for each value and
// text, however often the key is read again (a running wallpaper reads it at every change of the settings).
void LogNotTaken(const char* szName, const std::string& strText, const char* szWhy)
{
    // Never destroyed: a thread may still read the settings while the program ends.
    static std::mutex* const pLock = new std::mutex;
    static std::set<std::string>* const pSaid = new std::set<std::string>;
    {
        const std::lock_guard<std::mutex> Hold(*pLock);
        if (!pSaid->insert(std::string(szName) + '\0' + strText).second) return;
    }
    LogPrintf(&MainLog, "Warning: settings value \"%s\" not taken: \"%.40s\" is %s\n", szName, strText.c_str(), szWhy);
}

} // namespace

std::string SettingValueText(const CSettingsValue& Value)
{
    switch (Value.GetType()) {
    case CSettingsValue::TYPE_FLOAT:
        return FormatString("%u: %f", Value.GetType(), static_cast<double>(Value.GetFloat()));
    case CSettingsValue::TYPE_INT: return FormatString("%u: %i", Value.GetType(), Value.GetInt());
    case CSettingsValue::TYPE_STRING:
        // "%u: %s" built by hand: FormatString would give nothing for a string past its limit.
        return Value.GetString().empty() ? std::string() : "3: " + Value.GetString();
    default: return std::string();
    }
}

CSettingsTree::CSettingsTree() : m_bUse64BitView(IsWow64()) { }

CSettingsTree::~CSettingsTree()
{
    DeleteAll();
}

std::map<std::string, std::string> CSettingsTree::ValueTexts() const
{
    std::map<std::string, std::string> Texts;
    for (const auto& Entry : m_Entries) {
        std::string strText = SettingValueText(Entry.second);
        if (!strText.empty()) Texts.emplace(Entry.first, std::move(strText));
    }
    return Texts;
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
    // Names and texts are UTF-8 inside and go through the wide calls: a value of no ANSI form is kept whole.
    if (RegCreateKeyExW(hRoot, WideFromUtf8(szSubkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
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
        const std::wstring strWide = WideFromUtf8(strText);
        if (RegSetValueExW(hKey, WideFromUtf8(Entry.first).c_str(), 0, REG_SZ,
                    reinterpret_cast<const BYTE*>(strWide.c_str()), static_cast<DWORD>((strWide.size() + 1) * sizeof(wchar_t)))
                != ERROR_SUCCESS) {
            bResult = false;
            break;
        }
    }
    if (bResult) RegFlushKey(hKey);
    RegCloseKey(hKey);
    return bResult;
}

struct CSettingsTree::LoadPass {
    LoadPass(const char* szSubkey, const SettingsLoadLimits& Limits)
        : Budget(FormatString("Settings key \"%s\"", szSubkey), Limits.bytes, Limits.entries), nDepth(Limits.depth)
    { }
    // Charged with every value and subkey looked at, taken or not: a key of a million values that are all skipped
    // stops as early as one whose values are taken. Past the start's deadline it refuses too.
    CLoadBudget Budget;
    const unsigned nDepth;
    bool bDepthLogged = false;
};

bool CSettingsTree::LoadFromRegistry(HKEY hRoot, const char* szSubkey, const SettingsLoadLimits& Limits)
{
    LoadPass Pass(szSubkey, Limits);
    return LoadKey(hRoot, szSubkey, Pass, 0);
}

bool CSettingsTree::LoadKey(HKEY hRoot, const char* szSubkey, LoadPass& Pass, unsigned nDepth)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hRoot, WideFromUtf8(szSubkey).c_str(), 0, RegistryAccess(KEY_READ, m_bUse64BitView), &hKey)
            != ERROR_SUCCESS)
        return false;
    DWORD nValueCount = 0;
    bool bResult = RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nValueCount, nullptr,
                           nullptr, nullptr, nullptr)
                    == ERROR_SUCCESS
            && LoadSubkeys(hKey, Pass, nDepth);
    if (bResult) LoadValues(hKey, nValueCount, Pass);
    RegCloseKey(hKey);
    return bResult;
}

bool CSettingsTree::LoadSubkeys(HKEY hKey, LoadPass& Pass, unsigned nDepth)
{
    wchar_t szWideName[kNameChars];
    for (DWORD nIndex = 0; RegEnumKeyW(hKey, nIndex, szWideName, kNameChars) == ERROR_SUCCESS; ++nIndex) {
        const std::string strName = Utf8FromWide(szWideName);
        const char* szName = strName.c_str();
        if (!Pass.Budget.Charge("subkey", strName.size())) return true;
        if (nDepth + 1 >= Pass.nDepth) {
            if (!Pass.bDepthLogged)
                LogPrintf(&MainLog, "Warning: settings key \"%s\" skipped: deeper than %u levels\n", szName,
                        Pass.nDepth);
            Pass.bDepthLogged = true;
            continue;
        }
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
        if (!pSubtree->LoadKey(hKey, szName, Pass, nDepth + 1)) return false;
    }
    return true;
}

void CSettingsTree::LoadValues(HKEY hKey, DWORD nValueCount, LoadPass& Pass)
{
    wchar_t szWideName[kNameChars];
    // Room for kDataBytes characters and the end, whatever the stored data holds.
    std::vector<wchar_t> WideData(kDataBytes + 1);
    for (DWORD nIndex = 0; nIndex < nValueCount; ++nIndex) {
        DWORD nNameChars = kNameChars;
        DWORD nDataBytes = kDataBytes * sizeof(wchar_t);
        DWORD nDataType = REG_NONE;
        const LONG nRead = RegEnumValueW(hKey, nIndex, szWideName, &nNameChars, nullptr, &nDataType,
                reinterpret_cast<BYTE*>(WideData.data()), &nDataBytes);
        const bool bText = nDataType == REG_SZ || nDataType == REG_EXPAND_SZ;
        const std::string strName = nRead == ERROR_SUCCESS ? Utf8FromWide(szWideName) : std::string();
        const char* szName = strName.c_str();
        std::string strData;
        if (nRead == ERROR_SUCCESS && bText) {
            WideData[nDataBytes / sizeof(wchar_t)] = L'\0';
            strData = Utf8FromWide(WideData.data());
        } else if (nRead == ERROR_SUCCESS) {
            // Data of another type comes back as the bytes it was written with: held as they are, to the first NUL.
            const char* pBytes = reinterpret_cast<const char*>(WideData.data());
            strData.assign(pBytes, strnlen(pBytes, nDataBytes));
        }
        // kDataBytes characters of text at most, or as many bytes of anything else.
        const bool bTaken = nRead == ERROR_SUCCESS && (bText || nDataBytes <= kDataBytes);
        if (!Pass.Budget.Charge("value", uint64_t(nNameChars) + (bTaken ? strData.size() : kDataBytes))) return;
        if (!bTaken) continue;
        unsigned nType = 0;
        std::string strText;
        const TypedForm Form = ReadTypedText(strData, nType, strText);
        if (Form == TypedForm::None) continue;
        if (Form != TypedForm::Taken) {
            const char* szWhy = Form == TypedForm::Misshapen
                    ? "in no form the settings read (\"1: \", \"2: \" or \"3: \" and the value)"
                    : "of no type the settings know";
            LogNotTaken(szName, strData, szWhy);
            continue;
        }
        CSettingsValue Value;
        if (nType == CSettingsValue::TYPE_FLOAT || nType == CSettingsValue::TYPE_INT) {
            // A number that is none, or too large for its type, is not taken as some other value: the entry keeps
            // what it held (its default), and the stored text stays as written unless that value is saved.
            float fValue = 0.0f;
            int nValue = 0;
            const SettingNumber Read = nType == CSettingsValue::TYPE_FLOAT ? ReadSettingFloat(strText, fValue)
                                                                           : ReadSettingInt(strText, nValue);
            if (Read != SettingNumber::Taken) {
                LogNotTaken(szName, strText,
                        Read == SettingNumber::OutOfRange ? "out of its type's range" : "no number");
                continue;
            }
            Value = nType == CSettingsValue::TYPE_FLOAT ? CSettingsValue(fValue) : CSettingsValue(nValue);
        } else {
            Value = CSettingsValue(strText);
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
    std::ofstream Out(WideFromUtf8(szFileName ? szFileName : "").c_str(), std::ios::out | std::ios::trunc);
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
    std::ifstream In(WideFromUtf8(szFileName ? szFileName : "").c_str());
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
