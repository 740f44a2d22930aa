#include "AudioSink.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace TestSupport {
namespace AudioSink {

namespace {
// The first stream's file (sink.wav); a later opening's file adds its number (sink.wav.0001).
std::string g_SinkPath;
// The newest stream seen so far: reading it starts the search for a newer one, so a poll costs one look.
std::mutex g_NewestLock;
int g_Newest = 0;

std::string ToWindowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string StreamPath(int index)
{
    if (index == 0) return g_SinkPath;
    char number[8] = {};
    std::snprintf(number, sizeof(number), ".%04d", index);
    return g_SinkPath + number;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ALSA numbers a new stream's file with the first free number, so the newest is the highest.
int NewestIndex()
{
    std::lock_guard<std::mutex> hold(g_NewestLock);
    if (g_Newest > 0 && !Exists(StreamPath(g_Newest))) g_Newest = 0;
    while (Exists(StreamPath(g_Newest + 1))) ++g_Newest;
    return g_Newest;
}

std::string NewestPath()
{
    return StreamPath(NewestIndex());
}

// A file's first bytes, where its header is. A test polls the sink's size many times a second while the file grows
// by megabytes: reading all of it each time starved the test's thread on a loaded core.
constexpr size_t kHeadBytes = 4096;
std::string ReadHead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(kHeadBytes, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

size_t FileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    return size > 0 ? static_cast<size_t>(size) : 0;
}

// The offset of the data chunk's first byte; 0 when the header is not there yet.
size_t DataOffset(const std::string& file)
{
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0) return 0;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + pos + 4, 4);
        if (file.compare(pos, 4, "data") == 0) return pos + 8;
        pos += 8 + size + (size & 1);
    }
    return 0;
}

// The format the head's "fmt " chunk gives (zeros before it is there).
WAVEFORMATEX FormatIn(const std::string& head)
{
    WAVEFORMATEX format = {};
    if (head.size() >= 36 && head.compare(12, 4, "fmt ") == 0) std::memcpy(&format, head.data() + 20, 16);
    return format;
}

// Samples of that format (16-bit, 32-bit or float; stereo or more) as 16-bit stereo; empty for anything else.
std::string Stereo16(const std::string& bytes, const WAVEFORMATEX& format)
{
    const unsigned bytesPerSample = format.wBitsPerSample / 8;
    if (format.nChannels < 2 || bytesPerSample == 0) return std::string();
    const size_t frameBytes = bytesPerSample * format.nChannels;
    std::string out;
    for (size_t pos = 0; pos + frameBytes <= bytes.size(); pos += frameBytes) {
        for (int c = 0; c < 2; ++c) {
            const char* p = bytes.data() + pos + c * bytesPerSample;
            int16_t v = 0;
            if (format.wFormatTag == 3 && bytesPerSample == 4) {
                float f;
                std::memcpy(&f, p, 4);
                v = static_cast<int16_t>(f * 32767.0f);
            } else if (bytesPerSample == 4) {
                int32_t i;
                std::memcpy(&i, p, 4);
                v = static_cast<int16_t>(i >> 16);
            } else if (bytesPerSample == 2) {
                std::memcpy(&v, p, 2);
            }
            out.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    return out;
}
} // namespace

bool Install()
{
    // Only the test harness's own HOME: a run by hand must not rewrite the user's ALSA set-up.
    const char* home = std::getenv("VELMORA_TEST_HOME");
    if (!home || home[0] != '/') return false;
    const std::string sink = std::string(home) + "/sink.wav";
    {
        std::lock_guard<std::mutex> hold(g_NewestLock);
        g_SinkPath = ToWindowsPath(sink);
        g_Newest = 0;
        // The streams of an earlier run: a new opening would otherwise number its file after theirs.
        const std::string folder = g_SinkPath.substr(0, g_SinkPath.rfind('\\') + 1);
        WIN32_FIND_DATAA found = {};
        const HANDLE search = FindFirstFileA((g_SinkPath + ".*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((folder + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        DeleteFileA(g_SinkPath.c_str());
    }
    // Straight to ALSA: Wine would otherwise first wait for a PulseAudio server that is not there.
    HKEY key = nullptr;
    if (RegCreateKeyExA(
                HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
            == ERROR_SUCCESS) {
        RegSetValueExA(key, "Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>("alsa"), 5);
        RegCloseKey(key);
    }
    std::ofstream rc(ToWindowsPath(std::string(home) + "/.asoundrc"), std::ios::binary | std::ios::trunc);
    // Wine hands ALSA float samples, and the file plugin's header calls those 32-bit integers: a plug converting to
    // 16-bit in front of it makes the file hold what its header says. "truncate false": a file per opening.
    rc << "pcm.!default { type plug; slave { pcm { type file; slave.pcm \"null\"; file \"" << sink
       << "\"; format \"wav\"; truncate false } format S16_LE } }\n";
    return rc.good();
}

bool IsReady()
{
    return !g_SinkPath.empty() && DataOffset(ReadHead(NewestPath())) != 0;
}

::testing::AssertionResult WaitUntilReady(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!IsReady()) {
        if (GetTickCount() - start > timeoutMs) {
            return ::testing::AssertionFailure() << "the sound card did not open the file sink (" << g_SinkPath
                                                 << ") within " << timeoutMs << " ms";
        }
        Sleep(20);
    }
    return ::testing::AssertionSuccess();
}

WAVEFORMATEX Format()
{
    return FormatIn(ReadHead(NewestPath()));
}

size_t Size()
{
    const std::string path = NewestPath();
    const std::string head = ReadHead(path);
    const size_t offset = DataOffset(head);
    const size_t size = FileSize(path);
    if (!offset || size <= offset) return 0;
    // Linux grows a file page by page while a write is copied in: caught in the middle of one of the sound card's
    // writes, the length ends on a page, inside a frame (the data starts 44 bytes in). A position taken from it
    // would read every frame a sample late, each channel's sound in the other's place.
    const size_t frame = std::max<size_t>(1, FormatIn(head).nBlockAlign);
    return (size - offset) / frame * frame;
}

std::string Read(size_t from, size_t count)
{
    const std::string path = NewestPath();
    const size_t offset = DataOffset(ReadHead(path));
    const size_t size = FileSize(path);
    if (!offset || offset + from >= size) return std::string();
    count = std::min(count, size - offset - from);
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset + from));
    if (!in) return std::string();
    std::string bytes(count, '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

::testing::AssertionResult WaitForSize(size_t size, DWORD timeoutMs)
{
    // The sound card consumes at its own pace (here faster than real time): this waits for the platform, not for our
    // code.
    const DWORD start = GetTickCount();
    size_t written = 0;
    while ((written = Size()) < size) {
        if (GetTickCount() - start > timeoutMs) {
            return ::testing::AssertionFailure() << "the sound card's file sink did not reach " << size
                                                 << " bytes of sound within " << timeoutMs << " ms: it holds "
                                                 << written;
        }
        Sleep(20);
    }
    return ::testing::AssertionSuccess();
}

std::string ToStereo16(const std::string& bytes)
{
    return Stereo16(bytes, Format());
}

std::vector<Stream> EveryStream(size_t from)
{
    std::vector<Stream> streams;
    for (int index = int(from), newest = NewestIndex(); index <= newest; ++index) {
        const std::string path = StreamPath(index);
        std::string file(FileSize(path), '\0');
        std::ifstream in(path, std::ios::binary);
        in.read(&file[0], static_cast<std::streamsize>(file.size()));
        file.resize(static_cast<size_t>(in.gcount()));
        const size_t offset = DataOffset(file);
        const WAVEFORMATEX format = FormatIn(file);
        // A stream whose header is not written yet holds no sound.
        streams.push_back(Stream {format.nSamplesPerSec, offset ? Stereo16(file.substr(offset), format) : std::string()});
    }
    return streams;
}

int LoudestSample(const std::string& bytes)
{
    const std::string stereo = ToStereo16(bytes);
    int loudest = 0;
    for (size_t i = 0; i + 2 <= stereo.size(); i += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, stereo.data() + i, 2);
        loudest = std::max(loudest, std::abs(int(sample)));
    }
    return loudest;
}

} // namespace AudioSink
} // namespace TestSupport
