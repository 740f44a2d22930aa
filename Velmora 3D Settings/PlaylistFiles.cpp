// Playlist recognition, the open-file filter and the multi-selection buffer.
#include "PlaylistFiles.h"

#include "Utils/LanguageManager.h"

#include <cstring>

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

void AppendPair(std::string& strFilter, const std::string& strDescription, const char* szPatterns)
{
    strFilter += strDescription;
    strFilter += '\0';
    strFilter += szPatterns;
    strFilter += '\0';
}

// The NUL-ended text at the position, or false when the buffer ends first.
bool ReadText(const char* pBuffer, size_t nSize, size_t& nPosition, std::string& strText)
{
    if (nPosition >= nSize) return false;
    const void* pEnd = memchr(pBuffer + nPosition, '\0', nSize - nPosition);
    if (!pEnd) return false;
    const size_t nEnd = static_cast<size_t>(static_cast<const char*>(pEnd) - pBuffer);
    strText.assign(pBuffer + nPosition, nEnd - nPosition);
    nPosition = nEnd + 1;
    return true;
}

} // namespace

bool IsPlaylistFile(const std::string& strPath)
{
    // Windows file names ignore letter case, so "MIX.M3U" is as much a playlist as "mix.m3u".
    return strPath.size() >= 4 && _stricmp(strPath.c_str() + strPath.size() - 4, ".m3u") == 0;
}

std::string BuildOpenFileFilter()
{
    std::string strFilter;
    AppendPair(strFilter,
            Translate("All supported files") + " (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)",
            "*.m3u;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid");
    AppendPair(strFilter, Translate("Playlist Files") + " (*.m3u,*.pls)", "*.m3u;*.pls");
    for (const FilterEntry& Entry : kFixedFilters) AppendPair(strFilter, Entry.szDescription, Entry.szPatterns);
    strFilter += '\0';
    return strFilter;
}

std::vector<std::string> SplitOpenFileSelection(const char* pBuffer, size_t nSize, size_t nFileOffset)
{
    std::vector<std::string> Paths;
    if (!pBuffer || nSize == 0) return Paths;
    size_t nPosition = 0;
    std::string strFirst;
    if (!ReadText(pBuffer, nSize, nPosition, strFirst) || strFirst.empty()) return Paths;

    const bool bSingle = nFileOffset == 0 || nFileOffset > nSize || pBuffer[nFileOffset - 1] != '\0';
    if (bSingle) {
        Paths.push_back(strFirst);
        return Paths;
    }
    if (strFirst.back() != '\\') strFirst += '\\';
    std::string strName;
    while (ReadText(pBuffer, nSize, nPosition, strName) && !strName.empty()) Paths.push_back(strFirst + strName);
    return Paths;
}
