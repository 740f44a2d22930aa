#pragma once

#include <windows.h>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

class CSettingsTree;

// What one load of a settings key may take: the values and subkeys it looks at, the bytes of their names and data,
// and how deep its subkeys go. Ours holds some thirty values in a few hundred bytes, one level deep; a key an
// installer or a tool filled by mistake (tens of megabytes) must not hold a start for a minute.
struct SettingsLoadLimits {
    uint64_t entries = 4096;
    uint64_t bytes = uint64_t(1) << 20;
    // Levels of keys, the loaded key the first: 1 loads no subkey.
    unsigned depth = 8;
};

namespace Node {
// Raised when a settings path goes on past an entry that is not a subtree.
class KeyNotFound { };
} // namespace Node

// One typed setting: a subtree, a float, an int, a string or nothing. There is
// no conversion between the types: a getter of another type gives 0 or "".
class CSettingsValue {
public:
    enum : unsigned {
        TYPE_SUBTREE = 0,
        TYPE_FLOAT = 1,
        TYPE_INT = 2,
        TYPE_STRING = 3,
        TYPE_EMPTY = 4,
    };

    CSettingsValue() : m_nType(TYPE_EMPTY) { }
    CSettingsValue(int nValue) : m_nInt(nValue), m_nType(TYPE_INT) { }
    CSettingsValue(float fValue) : m_fFloat(fValue), m_nType(TYPE_FLOAT) { }
    CSettingsValue(const std::string& strValue) : m_strString(strValue), m_nType(TYPE_STRING) { }
    CSettingsValue(std::string&& strValue) : m_strString(std::move(strValue)), m_nType(TYPE_STRING) { }
    CSettingsValue(const char* szValue) : m_strString(szValue ? szValue : ""), m_nType(TYPE_STRING) { }
    // The tree that holds this value owns the subtree.
    CSettingsValue(CSettingsTree* pSubtree) : m_pSubtree(pSubtree), m_nType(TYPE_SUBTREE) { }

    unsigned GetType() const { return m_nType; }
    int GetInt() const { return m_nType == TYPE_INT ? m_nInt : 0; }
    bool GetBool() const { return m_nType == TYPE_INT && m_nInt != 0; }
    float GetFloat() const { return m_nType == TYPE_FLOAT ? m_fFloat : 0.0f; }
    std::string GetString() const { return m_nType == TYPE_STRING ? m_strString : std::string(); }
    CSettingsTree* GetSubtree() const { return m_nType == TYPE_SUBTREE ? m_pSubtree : nullptr; }

private:
    CSettingsTree* m_pSubtree = nullptr;
    float m_fFloat = 0.0f;
    int m_nInt = 0;
    std::string m_strString;
    unsigned m_nType;
};

// The registry text of a value ("1: 0.500000", "2: -3", "3: de"): "%u: %f", "%u: %i" or "%u: %s" with the type code,
// the form the module, the player, Setup and earlier versions share. Empty for a value that is not stored as a text
// (subtree, nothing, empty string). A float keeps six digits after the point, so 1e-07 is stored as 0.
std::string SettingValueText(const CSettingsValue& Value);

// Named typed values addressed by paths like "Sub/Name", kept in memory and
// persisted as REG_SZ texts under a registry key (one subkey per subtree).
class CSettingsTree {
public:
    CSettingsTree();
    ~CSettingsTree();

    // The value at the path, created empty (with the subtrees on the way)
    // when missing. Throws Node::KeyNotFound when the path goes on past an
    // entry that is not a subtree.
    CSettingsValue& Get(const std::string& strPath);
    // The value at the path unless it holds nothing, else the fallback's.
    CSettingsValue& GetOr(const std::string& strPath, const std::string& strFallbackPath);
    // Whether the path exists with a value of that type; creates nothing.
    bool HasValue(const std::string& strPath, unsigned nType) const;

    // The registry text (SettingValueText) of each value of this level that
    // has one, by name; subtrees are not entered.
    std::map<std::string, std::string> ValueTexts() const;

    // Deletes every entry and, recursively, every subtree.
    void DeleteAll();

    // Merges the key's values over the tree, each text read as "%u: %[^\t]"
    // then "%f" or "%i" (SettingsText.h): a string is its text up to the
    // first tab. Entries the key lacks keep their values, and so do those
    // whose stored text starts with no number or one out of its type's
    // range (logged). The load stops, with one log line, past the limits or
    // the start's deadline (CStartDeadline), keeping what it read. False
    // when the key or a subkey can't be read.
    bool LoadFromRegistry(HKEY hRoot, const char* szSubkey, const SettingsLoadLimits& Limits = SettingsLoadLimits());
    // Writes every typed entry; false at the first key or value that can't
    // be written.
    bool SaveToRegistry(HKEY hRoot, const char* szSubkey);

    // Three lines per entry: path, type code, value (no value line for an
    // entry that holds nothing).
    void SaveToTextFile(const char* szFileName) const;
    bool LoadFromTextFile(const char* szFileName);

    // Registry keys are opened in the native 64-bit view when the process
    // runs under WOW64.
    bool Uses64BitView() const { return m_bUse64BitView; }

private:
    CSettingsTree(const CSettingsTree&) = delete;
    CSettingsTree& operator=(const CSettingsTree&) = delete;

    // One load's budget and depth limit, shared by the subtrees it reaches.
    struct LoadPass;
    bool LoadKey(HKEY hRoot, const char* szSubkey, LoadPass& Pass, unsigned nDepth);
    bool LoadSubkeys(HKEY hKey, LoadPass& Pass, unsigned nDepth);
    void LoadValues(HKEY hKey, DWORD nValueCount, LoadPass& Pass);
    void SaveToTextFile(std::ostream& Out, const std::string& strPrefix) const;
    void SetFromFile(const char* szPath, CSettingsValue&& Value);

    std::map<std::string, CSettingsValue> m_Entries;
    bool m_bUse64BitView;
};
