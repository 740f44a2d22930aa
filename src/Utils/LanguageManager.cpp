/*
 * Loads translations from a Languages.xml file or the built-in resource and looks texts up by
 * block, tag and language. Load keeps each parsed document and fills lists of pointers into it;
 * SetLanguage and SetTextBlock pick an index in those lists, which every lookup starts from. Texts
 * are UTF-8 inside the XML and pass through UTF-16 on their way to the current language's code
 * page. Window captions are translated by using their present text as the tag.
 */
#include "Utils/LanguageManager.h"

#include "Utils/LanguageDocument.h"
#include "Utils/Log.h"
#include "Utils/StartupGlobals.h"
#include "Utils/Storage/ResourceStorage.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace {

// Languages.xml is carried as an RT_RCDATA resource: 111 in the player, 11 in
// the screensaver module.
const char* const kLanguagesResourceNames[] = {"#111", "#11"};

// A missing attribute equals nothing, not even an empty value.
bool AttributeEquals(const TiXmlElement* pElement, const char* szName, const char* szValue)
{
    const char* szAttribute = pElement->Attribute(szName);
    return szAttribute && strcmp(szAttribute, szValue) == 0;
}

// A null element or a missing attribute both give an empty string, so callers can pass
// CurrentLanguage() unchecked.
std::string AttributeText(const TiXmlElement* pElement, const char* szName)
{
    const char* szAttribute = pElement ? pElement->Attribute(szName) : nullptr;
    return szAttribute ? szAttribute : "";
}

// The first call measures and the second fills. Passing the byte count instead of -1 keeps a
// terminating null out of the result; empty text returns early because the call fails on a length
// of 0.
std::wstring ToWide(const std::string& strText, UINT nCodepage)
{
    if (strText.empty()) return std::wstring();
    int nChars = MultiByteToWideChar(nCodepage, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0);
    std::wstring strWide(nChars > 0 ? nChars : 0, L'\0');
    if (nChars > 0)
        MultiByteToWideChar(nCodepage, 0, strText.data(), static_cast<int>(strText.size()), &strWide[0], nChars);
    return strWide;
}

// Characters the code page lacks become its default character. The last two arguments must be null
// when the target is CP_UTF8.
std::string FromWide(const std::wstring& strWide, UINT nCodepage)
{
    if (strWide.empty()) return std::string();
    int nBytes = WideCharToMultiByte(
            nCodepage, 0, strWide.data(), static_cast<int>(strWide.size()), nullptr, 0, nullptr, nullptr);
    std::string strText(nBytes > 0 ? nBytes : 0, '\0');
    if (nBytes > 0)
        WideCharToMultiByte(
                nCodepage, 0, strWide.data(), static_cast<int>(strWide.size()), &strText[0], nBytes, nullptr, nullptr);
    return strText;
}

std::unique_ptr<TiXmlDocument> ParseResourceDocument()
{
    Storage::CResourceStorage Resources;
    Storage::IStorageFile* pFile = nullptr;
    // The first name that opens wins; later ones are not tried.
    for (const char* szName : kLanguagesResourceNames)
        if (!pFile) pFile = Resources.OpenFile(szName);
    if (!pFile) return nullptr;
    const uint32_t nSize = pFile->GetSize();
    // Copied with its explicit size, so the text does not depend on the storage file closed next.
    std::string strText(static_cast<const char*>(pFile->ReadToBuffer(nSize)), nSize);
    Resources.CloseFile(pFile);
    if (strText.empty()) return nullptr;
    return ParseLanguageDocument(strText, "the built-in Languages.xml");
}

} // namespace

std::wstring DisplayText(const std::string& strTranslated)
{
    // Undoes the code page conversion of TranslateString, so the language must still be the one
    // the text was translated into.
    return ToWide(strTranslated, GetLanguageManager().GetCodepage());
}

std::string AnsiToUtf8(const std::string& strText)
{
    return FromWide(ToWide(strText, CP_ACP), CP_UTF8);
}

std::string Utf8ToCodepage(const std::string& strText, UINT nCodepage)
{
    return FromWide(ToWide(strText, CP_UTF8), nCodepage);
}

CLanguageManager::CLanguageManager(const char* szFileName)
{
    Load(szFileName);
    // Load has already selected the first language, which stays selected when there is no "en".
    SetLanguage("en");
}

// Defined here, where TiXmlDocument is a complete type, as the unique_ptr members need for
// deleting it.
CLanguageManager::~CLanguageManager() = default;

void CLanguageManager::Load(const char* szFileName)
{
    m_nLanguage = -1;
    m_nTextBlock = -1;

    std::unique_ptr<TiXmlDocument> pDocument;
    std::string strText;
    if (szFileName && *szFileName && ReadLanguageFile(szFileName, strText))
        pDocument = ParseLanguageDocument(strText, szFileName);
    // Reached when the file is missing, refused or malformed, and when no name was given.
    if (!pDocument) pDocument = ParseResourceDocument();
    if (!pDocument) return;

    const TiXmlElement* pRoot = pDocument->FirstChildElement("Root");
    const TiXmlElement* pLanguages = pRoot ? pRoot->FirstChildElement("Languages") : nullptr;
    const TiXmlElement* pLanguage = pLanguages ? pLanguages->FirstChildElement("Language") : nullptr;
    // Nothing has been added to the lists yet, so the document can be dropped here without leaving
    // pointers into it.
    if (!pLanguage) return;

    for (; pLanguage; pLanguage = pLanguage->NextSiblingElement("Language")) m_Languages.push_back(pLanguage);
    // Index 0 is the first entry of the whole list, so after a second load it is still the first
    // document's language.
    m_nLanguage = 0;

    for (const TiXmlElement* pBlock = pRoot->FirstChildElement("TextBlock"); pBlock;
            pBlock = pBlock->NextSiblingElement("TextBlock"))
        m_TextBlocks.push_back(pBlock);
    if (!m_TextBlocks.empty()) m_nTextBlock = 0;

    // The lists point into this document, so it must live as long as they do. Moving the
    // unique_ptr leaves the document at its address.
    m_Documents.push_back(std::move(pDocument));
}

// The first matching tag wins; an unknown tag returns false and leaves the selection alone.
bool CLanguageManager::SetLanguage(const char* szTag)
{
    for (size_t i = 0; i < m_Languages.size(); ++i) {
        if (AttributeEquals(m_Languages[i], "Tag", szTag)) {
            m_nLanguage = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CLanguageManager::SetTextBlock(const char* szTag)
{
    for (size_t i = 0; i < m_TextBlocks.size(); ++i) {
        if (AttributeEquals(m_TextBlocks[i], "Tag", szTag)) {
            m_nTextBlock = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

const TiXmlElement* CLanguageManager::CurrentLanguage() const
{
    // An index of -1 means nothing is selected; lookups then see null.
    return m_nLanguage >= 0 ? m_Languages[m_nLanguage] : nullptr;
}

const TiXmlElement* CLanguageManager::CurrentTextBlock() const
{
    return m_nTextBlock >= 0 ? m_TextBlocks[m_nTextBlock] : nullptr;
}

std::string CLanguageManager::GetLanguageTag() const
{
    return AttributeText(CurrentLanguage(), "Tag");
}

std::string CLanguageManager::GetLanguageName() const
{
    return AttributeText(CurrentLanguage(), "Name");
}

UINT CLanguageManager::GetCodepage() const
{
    unsigned nCodepage = 0;
    // "1251" gives 1251; an empty or non-numeric attribute gives 0, which the conversion calls
    // take as CP_ACP.
    if (sscanf(AttributeText(CurrentLanguage(), "Codepage").c_str(), "%u", &nCodepage) != 1) return 0;
    return nCodepage;
}

std::wstring CLanguageManager::GetStringW(const char* szTag) const
{
    const TiXmlElement* pLanguage = CurrentLanguage();
    const TiXmlElement* pBlock = CurrentTextBlock();
    if (pLanguage && pBlock) {
        const std::string strLanguage = AttributeText(pLanguage, "Tag");
        for (const TiXmlElement* pVar = pBlock->FirstChildElement("Var"); pVar;
                pVar = pVar->NextSiblingElement("Var")) {
            if (!AttributeEquals(pVar, "Tag", szTag)) continue;
            for (const TiXmlElement* pString = pVar->FirstChildElement("String"); pString;
                    pString = pString->NextSiblingElement("String")) {
                // An entry without a Text attribute yields an empty string, not the placeholder.
                if (AttributeEquals(pString, "Lang", strLanguage.c_str()))
                    return ToWide(AttributeText(pString, "Text"), CP_UTF8);
            }
        }
    }
    return L"translate me!";
}

std::string CLanguageManager::GetString(const char* szTag) const
{
    return FromWide(GetStringW(szTag), GetCodepage());
}

bool CLanguageManager::TranslateString(const std::string& strText, std::string& strOut) const
{
    // Set first, so every failing return below hands back the input.
    strOut = strText;
    const TiXmlElement* pLanguage = CurrentLanguage();
    const TiXmlElement* pBlock = CurrentTextBlock();
    if (!pLanguage || !pBlock) return false;

    // The input is in the system's ANSI code page while the tags are compared as UTF-8; without
    // this step, non-ASCII keys would not match.
    const std::string strKey = AnsiToUtf8(strText);
    const std::string strLanguage = AttributeText(pLanguage, "Tag");
    for (const TiXmlElement* pVar = pBlock->FirstChildElement("Var"); pVar; pVar = pVar->NextSiblingElement("Var")) {
        if (!AttributeEquals(pVar, "Tag", strKey.c_str())) continue;
        for (const TiXmlElement* pString = pVar->FirstChildElement("String"); pString;
                pString = pString->NextSiblingElement("String")) {
            if (AttributeEquals(pString, "Lang", strLanguage.c_str())) {
                strOut = Utf8ToCodepage(AttributeText(pString, "Text"), GetCodepage());
                return true;
            }
        }
        // The first entry with the tag decides. When it has no text for this language the search
        // ends without the log line below, which is kept for unknown tags.
        return false;
    }
    LogPrintf(&MainLog, "Can't translate string \"%s\"\n", strText.c_str());
    return false;
}

void CLanguageManager::TranslateWindow(HWND hWnd) const
{
    auto TranslateCaption = [this](HWND hCaptioned) {
        char szCaption[1023];
        GetWindowTextA(hCaptioned, szCaption, sizeof(szCaption));
        std::string strTranslated;
        // A caption without a translation is not written back.
        if (TranslateString(szCaption, strTranslated)) SetWindowTextA(hCaptioned, strTranslated.c_str());
    };
    TranslateCaption(hWnd);
    // GetTopWindow gives the first child and GW_HWNDNEXT its siblings, so grandchildren are not
    // visited.
    for (HWND hChild = GetTopWindow(hWnd); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) TranslateCaption(hChild);
}

CLanguageManager& GetLanguageManager()
{
    return g_StartupGlobals.LanguageManager;
}

std::string Translate(const std::string& strText)
{
    std::string strOut;
    // The result flag can be ignored because strOut holds the original text on failure.
    GetLanguageManager().TranslateString(strText, strOut);
    return strOut;
}
