// Songs whose names have no ANSI form, WAV and Ogg Vorbis (whose reader opens its files itself), end to end: chosen in
// the playlist dialog through the wide open-file dialog, stored as the player's "PlayList", and played by the built
// player (its log names each song it opened, and the sound card's sink hears each song's own tone). Wine keeps file
// names as UTF-8 on the Unix side, so no file here can bear a lone surrogate (CreateFileW answers "not found"): that
// song goes through the dialog, the store and the player's look with its name unchanged, and the player names it,
// exactly, as not there.
#include "BoundedRun.h"
#include "PlaylistDlg.h"

#include "ModuleResources.h"
#include "ModuleTestSupport.h"

#include "AudioSink.h"
#include "ProcessWindows.h"
#include "SavedRegistryValue.h"
#include "ScratchFolder.h"
#include "SourceFolder.h"
#include "WholeFile.h"

#include "Utils/ProgramFolder.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kPlayerAppName[] = "Velmora 3D Screensaver";
const char kSettingsKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
const char kMakerKey[] = "Software\\Quorlin";
// A bound on the player's run, not a timing: past it the run is ended and the checks say what it never did (a loaded
// machine takes a minute and more to the woodland's first frame, when the music starts).
const DWORD kRunBound = 240000;
const DWORD kLongEnough = 60000;
const uint32_t kSongRate = 44100;
const double kPi = 3.14159265358979323846;

struct Song {
    const char* what;
    std::wstring name;
    double tone;   // Hz: each song is heard apart from the others by its own
    bool canExist; // whether a file of that name can be made here
    std::string bytes; // the song's file; empty: a WAV of the tone
};

// A 16-bit mono PCM WAV of a sine.
std::string ToneWave(double frequency, double seconds)
{
    const uint32_t frames = uint32_t(seconds * kSongRate);
    std::string samples;
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t v = int16_t(24000.0 * std::sin(2.0 * kPi * frequency * i / kSongRate));
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto word = [](uint32_t v, int bytes) { return std::string(reinterpret_cast<const char*>(&v), size_t(bytes)); };
    const std::string format
            = word(1, 2) + word(1, 2) + word(kSongRate, 4) + word(kSongRate * 2, 4) + word(2, 2) + word(16, 2);
    const std::string body = "WAVEfmt " + word(uint32_t(format.size()), 4) + format + "data"
            + word(uint32_t(samples.size()), 4) + samples;
    return "RIFF" + word(uint32_t(body.size()), 4) + body;
}

// The log's lines about the music, and its end: what a failure needs (a whole log is thousands of lines).
std::string MusicLines(const std::string& log)
{
    std::string lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* word : {"Track", "Playlist", "music", "Music", "sound", "Sound", "Bass", "FinalCleanup"})
            if (line.find(word) != std::string::npos) {
                lines += line + "\n";
                break;
            }
        start = end + 1;
    }
    return lines;
}

// The "PlayList" value in UTF-16, as the system holds it; empty when it is missing or no REG_SZ.
std::wstring StoredPlaylist()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(kSettingsKey).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key)
            != ERROR_SUCCESS)
        return std::wstring();
    std::vector<wchar_t> text(65536, L'\0');
    DWORD type = 0, size = DWORD(text.size() * sizeof(wchar_t));
    const LONG result = RegQueryValueExW(key, L"PlayList", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
    return std::wstring(text.data());
}

bool WriteWide(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return whole;
}

// The share of a block's energy that lies at the frequency (Goertzel): near 1 where one song's tone plays alone.
double ToneShare(const std::vector<double>& block, double frequency, double rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / rate);
    double s1 = 0.0, s2 = 0.0, energy = 0.0;
    for (double x : block) {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
        energy += x * x;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return energy > 0.0 ? power / (energy * block.size() / 2.0) : 0.0;
}

// Whether a stretch of a stream the sound card played, loud enough to be heard, is mostly the tone in the left channel
// (a song whose player is still being made when the run ends opens the sound card once more, a stream of its own).
bool SinkHeard(double frequency)
{
    using namespace TestSupport::AudioSink;
    const size_t blockFrames = 4096;
    for (const Stream& stream : EveryStream()) {
        const std::string& stereo = stream.stereo16;
        std::vector<double> block;
        for (size_t at = 0; at + 4 <= stereo.size(); at += 4) {
            int16_t left = 0;
            std::memcpy(&left, stereo.data() + at, 2);
            block.push_back(left);
            if (block.size() < blockFrames) continue;
            double energy = 0.0;
            for (double x : block) energy += x * x;
            if (std::sqrt(energy / block.size()) > 300.0 && ToneShare(block, frequency, stream.rate) > 0.5) return true;
            block.clear();
        }
    }
    return false;
}

// Whether the log says the player gave up on the song ("Track "…" could not be opened as music; skipped", a late
// opening's "… skipped"): the run shows no more of it, and waiting longer only makes a failure slow.
bool NamedAsSkipped(const std::string& log, const std::string& path)
{
    const std::string start = "Track \"" + path + "\" ";
    for (size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        if (end > at && log[end - 1] == '\r') --end;
        const std::string skipped = "; skipped";
        if (end - at >= skipped.size() && log.compare(end - skipped.size(), skipped.size(), skipped) == 0) return true;
    }
    return false;
}

// A key press at the player's window, which ends a screensaver run.
void PressAKey(DWORD processId)
{
    for (HWND window : TestSupport::WindowsOf(processId, L"Direct3D Window", false))
        PostMessageA(window, WM_KEYDOWN, 'X', 0);
}

class SongNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a sound card the player starts no music and never reads its playlist.
        ASSERT_TRUE(TestSupport::AudioSink::Install());
        // Only the songs are heard: the woodland's own sounds are silent. Music and sound are switched on (a run
        // without a sound card switches the music off in the settings).
        static const std::pair<const char*, const char*> kSettings[]
                = {{"UsePlaylist", "2: 1"}, {"SoundsVolumePercentage", "2: 0"}, {"MusicVolumePercentage", "2: 100"},
                        {"GraphicsQuality", "2: 2"}, {"DisableMusic", "2: 0"}, {"DisableSound", "2: 0"}};
        saved.emplace_back(new TestSupport::SavedRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "PlayList"));
        for (const auto& setting : kSettings) {
            saved.emplace_back(new TestSupport::SavedRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, setting.first));
            ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, setting.first, setting.second, true));
        }
        saved.emplace_back(new TestSupport::SavedRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir"));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", logs.Path(), true));
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "PlayList", true);
    }
    void TearDown() override { CPlaylistDlg::SetFileChooser(nullptr); }

    // A screensaver run that a key press ends once `played` holds: the songs take the seconds they take, whatever a
    // frame costs, and the run ends as a user ends it.
    int RunPlayerUntil(const std::function<bool()>& played)
    {
        const std::string player = ProgramFolder() + "..\\Velmora 3D\\Velmora 3D Screensaver.exe";
        return RunUntilSeenThenEnd("\"" + player + "\"", logs.Path(), kRunBound, played, PressAKey);
    }

    TestSupport::ScratchFolder songs {"song-names"};
    TestSupport::ScratchFolder logs {"song-names-logs"};
    std::vector<std::unique_ptr<TestSupport::SavedRegistryValue>> saved;
};

TEST_F(SongNames, SongsNamedWithNoAnsiFormAreChosenStoredAndPlayed)
{
    const std::string lowOgg = TestSupport::ReadWholeFile(TestSupport::SourcePath("tests/Sound/Data/low.ogg"));
    ASSERT_FALSE(lowOgg.empty()) << "tests/Sound/Data/low.ogg";
    const std::vector<Song> table = {
            {"a letter outside the basic plane", L"\U0001D11E clef.wav", 440.0, true, ""},
            {"an accent written as a combining mark", L"e\u0301 accent.wav", 1000.0, true, ""},
            {"a lone surrogate", std::wstring(1, wchar_t(0xD800)) + L" lone.wav", 2500.0, false, ""},
            {"an Ogg Vorbis song named outside the basic plane", L"\U0001D518 low.ogg", 330.0, true, lowOgg},
    };
    const std::wstring folder = WideFromUtf8(songs.Path());
    // The wide open-file dialog's answer to a choice of several files: the folder, then each name.
    std::wstring selection = folder.substr(0, folder.size() - 1) + L'\0';
    std::wstring expected;
    for (const Song& song : table) {
        EXPECT_EQ(song.canExist,
                WriteWide(folder + song.name, song.bytes.empty() ? ToneWave(song.tone, 1.5) : song.bytes))
                << song.what;
        selection += song.name + L'\0';
        expected += folder + song.name + L"\n";
    }
    selection += L'\0';
    const WORD offset = WORD(folder.size());
    CPlaylistDlg::SetFileChooser([selection, offset](OPENFILENAMEW& request) {
        if (selection.size() > request.nMaxFile) return FALSE;
        wmemcpy(request.lpstrFile, selection.data(), selection.size());
        request.nFileOffset = offset;
        return TRUE;
    });
    ScriptedDialog<CPlaylistDlg> dialog(
            [](ScriptedDialog<CPlaylistDlg>& shown) {
                shown.Click(IDC_PLAYLIST_ADD);
                EXPECT_TRUE(shown.WaitUntilLooked(kLongEnough));
                shown.Click(IDOK);
            },
            kPlayerAppName);
    dialog.Run();
    // As the system holds it (what any other reader gets): a REG_SZ of the names as chosen.
    EXPECT_TRUE(StoredPlaylist() == expected) << "the songs stored as chosen";

    const auto notThereLine = [](const std::string& path) {
        return "Playlist setting: \"" + path + "\" is not there; skipped";
    };
    const auto openedLine = [](const std::string& path) { return "Track \"" + path + "\" opened"; };
    // Until each song was named as the checks below want it and each one there was heard, then a key press; at once
    // when a song that is there was skipped, which the checks then say (the one that can't be there is skipped too).
    const auto played = [&] {
        const std::string log = logs.Read("Velmora.log");
        for (const Song& song : table)
            if (song.canExist && NamedAsSkipped(log, Utf8FromWide(folder + song.name))) return true;
        for (const Song& song : table) {
            const std::string path = Utf8FromWide(folder + song.name);
            if (log.find(song.canExist ? openedLine(path) : notThereLine(path)) == std::string::npos) return false;
        }
        for (const Song& song : table)
            if (song.canExist && !SinkHeard(song.tone)) return false;
        return true;
    };
    ASSERT_EQ(0, RunPlayerUntil(played)) << MusicLines(logs.Read("Velmora.log"));
    const std::string log = logs.Read("Velmora.log");
    for (const Song& song : table) {
        SCOPED_TRACE(song.what);
        const std::string path = Utf8FromWide(folder + song.name);
        const bool notThere = log.find(notThereLine(path)) != std::string::npos;
        EXPECT_EQ(!song.canExist, notThere) << MusicLines(log);
        if (!song.canExist) continue;
        EXPECT_FALSE(NamedAsSkipped(log, path)) << MusicLines(log);
        EXPECT_NE(std::string::npos, log.find(openedLine(path))) << MusicLines(log);
        EXPECT_TRUE(SinkHeard(song.tone)) << "its tone never reached the sound card\n" << MusicLines(log);
    }
}

} // namespace
