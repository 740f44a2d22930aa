// Playlist recognition, the open-file filter and the multi-selection buffer.
#include "PlaylistFiles.h"

#include "DialogText.h"

#include "Utils/LanguageManager.h"
#include "Utils/ListFileText.h"
#include "Utils/WideText.h"

#include <cwchar>

namespace {

struct FilterEntry {
    const char* szDescription;
    const char* szPatterns;
};

const FilterEntry kFixedFilters[] = {
        {"MP3 (*.mp3)", "*.mp3"},
        {"Windows Media Audio (*.wma)", "*.wma"},
        {"Advanced Audio Coding (*.aac)", "*.aac"},
        {"Ogg Vorbis (*.ogg)", "*.ogg"},
        {"Advanced Audio Coding (*.m4a)", "*.m4a"},
        {"FLAC (*.flac)", "*.flac"},
        {"Windows Audio File (*.wav)", "*.wav"},
        {"MIDI File (*.mid)", "*.mid"},
};

void AppendPair(std::wstring& strFilter, const std::wstring& strDescription, const char* szPatterns)
{
    strFilter += strDescription;
    strFilter += L'\0';
    strFilter += WideFromUtf8(szPatterns);
    strFilter += L'\0';
}

// The NUL-ended text at the position, or false when the buffer ends first.
bool ReadText(const wchar_t* pBuffer, size_t nSize, size_t& nPosition, std::wstring& strText)
{
    if (nPosition >= nSize) return false;
    const wchar_t* pEnd = wmemchr(pBuffer + nPosition, L'\0', nSize - nPosition);
    if (!pEnd) return false;
    const size_t nEnd = static_cast<size_t>(pEnd - pBuffer);
    strText.assign(pBuffer + nPosition, nEnd - nPosition);
    nPosition = nEnd + 1;
    return true;
}

} // namespace

bool IsPlaylistFile(const std::string& strPath)
{
    // The forms the list reader reads (kListFileForms): what the chooser offers as playlists is read as one.
    return IsListFileName(strPath);
}

std::wstring BuildOpenFileFilter()
{
    // The list forms the reader knows, then the songs: "*.m3u,*.m3u8,*.pls" shown, "*.m3u;*.m3u8;*.pls" matched.
    std::string strListsShown, strLists, strSongs;
    for (const ListFileForm& Form : kListFileForms) {
        strListsShown += (strListsShown.empty() ? "*" : ",*") + std::string(Form.szExtension);
        strLists += (strLists.empty() ? "*" : ";*") + std::string(Form.szExtension);
    }
    for (const FilterEntry& Entry : kFixedFilters) strSongs += std::string(";") + Entry.szPatterns;
    std::wstring strFilter;
    // The translations come in their language's code page; the fixed texts are plain ASCII.
    AppendPair(strFilter,
            DisplayText(Translate("All supported files")) + WideFromUtf8(" (" + strListsShown + strSongs + ")"),
            (strLists + strSongs).c_str());
    AppendPair(strFilter, DisplayText(Translate("Playlist Files")) + WideFromUtf8(" (" + strListsShown + ")"),
            strLists.c_str());
    for (const FilterEntry& Entry : kFixedFilters)
        AppendPair(strFilter, WideFromUtf8(Entry.szDescription), Entry.szPatterns);
    strFilter += L'\0';
    return strFilter;
}

std::vector<std::string> SplitOpenFileSelection(const wchar_t* pBuffer, size_t nSize, size_t nFileOffset)
{
    std::vector<std::string> Paths;
    if (!pBuffer || nSize == 0) return Paths;
    size_t nPosition = 0;
    std::wstring strFirst;
    if (!ReadText(pBuffer, nSize, nPosition, strFirst) || strFirst.empty()) return Paths;

    const bool bSingle = nFileOffset == 0 || nFileOffset > nSize || pBuffer[nFileOffset - 1] != L'\0';
    if (bSingle) {
        Paths.push_back(Utf8FromWide(strFirst));
        return Paths;
    }
    if (strFirst.back() != L'\\') strFirst += L'\\';
    std::wstring strName;
    while (ReadText(pBuffer, nSize, nPosition, strName) && !strName.empty())
        Paths.push_back(Utf8FromWide(strFirst + strName));
    return Paths;
}
