#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// The program's translations from Languages.xml: languages with their code
// pages, and named blocks of texts keyed by their English wording.
class CLanguageManager {
public:
    // Loads the file (or, when it can't be read, the built-in resource) and
    // selects English.
    explicit CLanguageManager(const char* szFileName);
    ~CLanguageManager();

    // Appends the languages and text blocks of the file, or of the program's
    // resource 111 when no such file parses; selects the first of each.
    void Load(const char* szFileName);

    bool SetLanguage(const char* szTag);
    bool SetTextBlock(const char* szTag);

    std::string GetLanguageTag() const;
    std::string GetLanguageName() const;
    // The current language's ANSI code page; 0 (the system's) when unknown.
    UINT GetCodepage() const;

    // The text of the tag in the current block and language, or
    // "translate me!".
    std::wstring GetStringW(const char* szTag) const;
    std::string GetString(const char* szTag) const;

    // The translation of an ANSI text in the out text and true; false with
    // the out text equal to the input when there is none.
    bool TranslateString(const std::string& strText, std::string& strOut) const;
    // Translates the caption of the window and of its direct children.
    void TranslateWindow(HWND hWnd) const;

private:
    CLanguageManager(const CLanguageManager&) = delete;
    CLanguageManager& operator=(const CLanguageManager&) = delete;

    const TiXmlElement* CurrentLanguage() const;
    const TiXmlElement* CurrentTextBlock() const;

    std::vector<std::unique_ptr<TiXmlDocument>> m_Documents;
    std::vector<const TiXmlElement*> m_Languages;
    std::vector<const TiXmlElement*> m_TextBlocks;
    int m_nLanguage = -1;
    int m_nTextBlock = -1;
};

// The process-wide manager, built before the program's entry with the
// built-in texts and English selected.
CLanguageManager& GetLanguageManager();

// The translation of a user-visible text, or the text itself.
std::string Translate(const std::string& strText);
// A translated text (in the current language's code page, which need not be the system's) as Unicode, for the wide
// calls: Russian reads right on a Western system too.
std::wstring DisplayText(const std::string& strTranslated);

std::string AnsiToUtf8(const std::string& strText);
std::string Utf8ToCodepage(const std::string& strText, UINT nCodepage);
