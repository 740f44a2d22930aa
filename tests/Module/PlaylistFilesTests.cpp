// Playlist recognition, the open-file filter and the multi-selection buffer.
#include "PlaylistFiles.h"

#include "Utils/ListFileText.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

namespace {

// The characters of a literal that holds NULs, without its own terminator.
template <size_t N> std::wstring FileChars(const wchar_t (&szText)[N])
{
    return std::wstring(szText, N - 1);
}

// Every kind the chooser offers as a playlist is read as one, in any letter case; a song is none.
TEST(PlaylistFiles, EveryListKindTheChooserOffersIsAPlaylistInAnyLetterCase)
{
    for (const char* szPath : {"C:\\Music\\mix.m3u", "C:\\Music\\MIX.M3U", "C:\\Music\\mix.pls", "C:\\Music\\Mix.PLS",
                 "C:\\Music\\mix.m3u8", "C:\\Music\\MIX.M3U8"})
        EXPECT_TRUE(IsPlaylistFile(szPath)) << szPath;
    for (const char* szPath : {"C:\\Music\\mix.mp3", "C:\\Music\\mix.m3u.ogg", "m3u", "pls", ""})
        EXPECT_FALSE(IsPlaylistFile(szPath)) << szPath;
}

TEST(PlaylistFiles, FilterIsTenPairsEndedByAnEmptyText)
{
    const std::wstring strFilter = BuildOpenFileFilter();
    std::vector<std::string> Parts;
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strFilter.find(L'\0', nStart);
        ASSERT_NE(std::wstring::npos, nEnd);
        if (nEnd == nStart) break;
        Parts.push_back(Utf8FromWide(strFilter.substr(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    EXPECT_EQ(strFilter.size(), nStart + 1);
    ASSERT_EQ(20u, Parts.size());
    EXPECT_EQ("All supported files (*.m3u,*.m3u8,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)", Parts[0]);
    EXPECT_EQ("*.m3u;*.m3u8;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid", Parts[1]);
    EXPECT_EQ("Playlist Files (*.m3u,*.m3u8,*.pls)", Parts[2]);
    EXPECT_EQ("*.m3u;*.m3u8;*.pls", Parts[3]);
    EXPECT_EQ("MIDI File (*.mid)", Parts[18]);
    EXPECT_EQ("*.mid", Parts[19]);
}

// The chooser offers every form the list reader knows, alone and among all it takes, and takes each for a playlist.
TEST(PlaylistFiles, TheChooserOffersEveryListFormTheReaderKnows)
{
    const std::wstring strFilter = BuildOpenFileFilter();
    std::vector<std::string> Parts;
    for (size_t nStart = 0, nEnd; (nEnd = strFilter.find(L'\0', nStart)) != nStart && nEnd != std::wstring::npos;
            nStart = nEnd + 1)
        Parts.push_back(Utf8FromWide(strFilter.substr(nStart, nEnd - nStart)));
    ASSERT_GE(Parts.size(), 4u);
    for (const ListFileForm& Form : kListFileForms) {
        const std::string strPattern = std::string("*") + Form.szExtension;
        SCOPED_TRACE(strPattern);
        for (const std::string& strPatterns : {Parts[1], Parts[3]})
            EXPECT_NE(std::string::npos, (";" + strPatterns + ";").find(";" + strPattern + ";")) << strPatterns;
        EXPECT_NE(std::string::npos, Parts[2].find(strPattern)) << Parts[2];
        EXPECT_TRUE(IsPlaylistFile("C:\\Music\\mix" + std::string(Form.szExtension)));
    }
}

std::vector<std::string> Split(const std::wstring& strBuffer, size_t nOffset)
{
    return SplitOpenFileSelection(strBuffer.data(), strBuffer.size(), nOffset);
}

TEST(OpenFileSelection, OneOrSeveralFiles)
{
    const std::wstring strOne = FileChars(L"C:\\Music\\a.mp3\0\0");
    EXPECT_EQ((std::vector<std::string> {"C:\\Music\\a.mp3"}), Split(strOne, 9));

    const std::wstring strThree = FileChars(L"C:\\Music\0a.mp3\0b.ogg\0c.wav\0\0");
    EXPECT_EQ((std::vector<std::string> {"C:\\Music\\a.mp3", "C:\\Music\\b.ogg", "C:\\Music\\c.wav"}),
            Split(strThree, 9));

    // At the root of a drive the folder already ends in a backslash.
    const std::wstring strRoot = FileChars(L"D:\\\0a.mp3\0b.mp3\0\0");
    EXPECT_EQ((std::vector<std::string> {"D:\\a.mp3", "D:\\b.mp3"}), Split(strRoot, 4));
}

TEST(OpenFileSelection, HostileBuffersGiveOnlyWhatIsComplete)
{
    EXPECT_TRUE(SplitOpenFileSelection(nullptr, 10, 0).empty());
    EXPECT_TRUE(Split(FileChars(L"no terminator"), 0).empty());
    EXPECT_TRUE(Split(FileChars(L"\0\0"), 1).empty());
    // Names run into the end of the buffer without their NUL: the last is dropped.
    EXPECT_EQ((std::vector<std::string> {"C:\\x\\a"}), Split(FileChars(L"C:\\x\0a\0b"), 5));
    // An offset beyond the buffer reads as one file.
    EXPECT_EQ((std::vector<std::string> {"C:\\x"}), Split(FileChars(L"C:\\x\0a\0\0"), 500));
}

} // namespace
