// The first-bytes test a playlist entry passes before DirectShow renders it: every music format the playlist offers
// passes, a text list, an empty file, one huge line or noise is refused, and a refused file never reaches the graph,
// nor a locked file or a pipe.
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "WaveBytes.h"

#include "FakeFilterGraph.h"

#include "Sound/DirectShowObject.h"
#include "Sound/MediaFileHead.h"
#include "Sound/SoundResource.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace SoundTestData;

namespace {

std::string Bytes(const char* text, size_t count)
{
    return std::string(text, count);
}

std::string Noise(size_t count)
{
    std::mt19937 random(60);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

// The test program's own Ogg Vorbis track, a real one.
std::string ToneOggHead()
{
    HRSRC found = nullptr;
    SoundResourceBytes bytes;
    if (!FindSoundResource(0, "TONE.OGG", &found) || !LockSoundResource(found, &bytes)) return std::string();
    return std::string(static_cast<const char*>(bytes.pData), kMediaHeadBytes);
}

bool Passes(const std::string& bytes)
{
    return IsMediaFileHead(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

struct Entry {
    const char* what;
    std::string bytes;
};

// The first bytes of real files of each kind (the encoders' own headers).
std::vector<Entry> MediaFiles()
{
    return {
            {"MP3 with its ID3v2.4 tag (LAME)", Bytes("ID3\x04\x00\x00\x00\x00\x00\x23TSSE\x00\x00", 16)},
            {"MP3 with an ID3v2.3 tag", Bytes("ID3\x03\x00\x00\x00\x00\x0F\x76TIT2\x00\x00", 16)},
            {"MP3 without a tag, MPEG-1 layer III 128 kbit/s", Bytes("\xFF\xFB\x90\x64\x00\x0F\xF0\x00", 8)},
            {"MP3 without a tag, MPEG-2 layer III 64 kbit/s", Bytes("\xFF\xF3\x80\xC4\x00\x00\x00\x00", 8)},
            {"AAC in ADTS frames", Bytes("\xFF\xF1\x50\x80\x02\x1F\xFC\x21", 8)},
            {"M4A (ISO media)", Bytes("\x00\x00\x00\x20" "ftypM4A \x00\x00\x02\x00", 16)},
            {"WMA (ASF)", Bytes("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16)},
            {"Ogg Vorbis", ToneOggHead()},
            {"FLAC", Bytes("fLaC\x00\x00\x00\x22\x10\x00\x10\x00", 12)},
            {"WAV", SineWave(2, 44100, 16, 440.0)},
            {"MIDI", Bytes("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xE0MT", 16)},
            {"RIFF MIDI", Bytes("RIFF\x40\x00\x00\x00RMIDdata", 16)},
            {"AIFF", Bytes("FORM\x00\x00\x10\x2E" "AIFFCOMM", 16)},
            {"AVI", Bytes("RIFF\x00\x10\x00\x00" "AVI LIST", 16)},
            {"MPEG-1 system stream", Bytes("\x00\x00\x01\xBA\x21\x00\x01\x00", 8)},
    };
}

std::vector<Entry> OtherFiles()
{
    return {
            {"an M3U list", "#EXTM3U\r\nsong.ogg\r\n"},
            {"a PLS list", "[playlist]\r\nFile1=C:\\Music\\a.mp3\r\n"},
            {"an empty file", ""},
            {"one huge line", std::string(4096, 'y')},
            {"random bytes", Noise(4096)},
            {"text that begins with ID3", "ID3 tags, explained\r\n"},
            {"a RIFF file of another kind (WebP)", Bytes("RIFF\x24\x00\x00\x00WEBPVP8 ", 16)},
            {"a frame sync with a reserved sampling rate", Bytes("\xFF\xFB\x9C\x00\x00\x00\x00\x00", 8)},
            {"a cut header", "RIFF"},
    };
}

} // namespace

TEST(MediaFileHead, TheOfferedMusicFormatsPassAndOtherFilesAreRefused)
{
    for (const Entry& entry : MediaFiles()) {
        SCOPED_TRACE(entry.what);
        EXPECT_TRUE(Passes(entry.bytes));
    }
    for (const Entry& entry : OtherFiles()) {
        SCOPED_TRACE(entry.what);
        EXPECT_FALSE(Passes(entry.bytes));
    }
}

// A refused entry costs the read of its first bytes, not a graph reading it whole; the music player names it.
TEST(DirectShowObjectOnAFakeGraph, AFileThatIsNoMediaIsNeverRendered)
{
    TestSupport::ScratchFolder folder("media-head");
    ASSERT_TRUE(folder.Write("list.m3u", "#EXTM3U\r\n" + std::string(1 << 20, 'y') + "\r\n"));
    ASSERT_TRUE(folder.Write("song.mp3", std::string(2000, ' ') + "not music"));
    ASSERT_TRUE(folder.Write("song.wav", SineWave(2, 44100, 441, 440.0)));
    struct Case {
        const char* name;
        bool rendered;
    };
    for (const Case& c : {Case {"list.m3u", false}, Case {"song.mp3", false}, Case {"song.wav", true},
                 Case {"not there.mp3", true}}) {
        SCOPED_TRACE(c.name);
        FakeFilterGraph graph;
        TestSupport::LogCapture log;
        {
            DirectShowObject player;
            ASSERT_TRUE(player.Init(&graph));
            EXPECT_EQ(c.rendered, player.Open(folder.File(c.name).c_str()));
        }
        EXPECT_EQ(c.rendered ? 1 : 0, graph.renders.load());
        EXPECT_EQ("", log.Text()) << "the music player's line is the one line";
    }

    // A song another program holds unshared, and a named pipe (whose read may wait for ever): neither's first bytes
    // can be read, and neither is rendered.
    ASSERT_TRUE(folder.Write("locked.wav", SineWave(2, 44100, 441, 440.0)));
    const std::string locked = folder.File("locked.wav");
    const HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    const std::string pipeName = "\\\\.\\pipe\\velmora-media-head-" + std::to_string(GetCurrentProcessId());
    const HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, pipe);
    for (const std::string& name : {locked, pipeName}) {
        SCOPED_TRACE(name);
        FakeFilterGraph graph;
        {
            DirectShowObject player;
            EXPECT_TRUE(player.Init(&graph));
            EXPECT_FALSE(player.Open(name.c_str()));
        }
        EXPECT_EQ(0, graph.renders.load());
    }
    CloseHandle(pipe);
    CloseHandle(holder);
}
