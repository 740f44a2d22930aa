// The share that drops off mid-song: the FUSE view started and ended, its stall's sign file, and a WAV of silence.
#include "ShareThatDropsOff.h"

#include "SourceFolder.h"
#include "UnixCommand.h"

#include <cstdint>
#include <fstream>

namespace TestSupport {

namespace {
// Runs a FUSE view of a store folder and steers it through files: the sign file makes its reads
// wait, and a .held file beside it tells that one does. A test constructs the share, puts its
// files into the store, calls Mount, then Stall and LetGo. Both waits poll every 100 ms and fail
// after a bound. SilentWave builds a song in memory for the store.
std::string Unix(const std::string& path)
{
    // Widens byte by byte, so paths must be ASCII.
    return UnixPath(std::wstring(path.begin(), path.end()));
}
} // namespace

ShareThatDropsOff::ShareThatDropsOff(const std::string& folder)
    : m_store(folder + "\\store"), m_mount(folder + "\\Share"), m_sign(folder + "\\stalled")
{
    CreateDirectoryA(m_store.c_str(), nullptr);
    CreateDirectoryA(m_mount.c_str(), nullptr);
}

ShareThatDropsOff::~ShareThatDropsOff()
{
    // Lets waiting reads finish before the view is unmounted.
    LetGo();
    if (m_mounted) RunUnix({"/bin/fusermount", "-uz", Unix(m_mount)});
}

::testing::AssertionResult ShareThatDropsOff::Mount(const std::string& someFile)
{
    if (!StartUnix({"/usr/bin/python3", std::string(SourceFolder()) + "/tools/bench/slow-storage.py", "--stall-on",
                Unix(m_sign), Unix(m_store), Unix(m_mount)}))
        return ::testing::AssertionFailure() << "slow-storage.py did not start";
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(100))
        if (GetFileAttributesA(Shared(someFile).c_str()) != INVALID_FILE_ATTRIBUTES) {
            m_mounted = true;
            return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "the FUSE view never showed " << Shared(someFile)
                                         << " within 60 s (fuse3 and python3-fusepy: scripts/bootstrap)";
}

::testing::AssertionResult ShareThatDropsOff::Stall(DWORD boundMs)
{
    const std::string held = m_sign + ".held";
    // A .held left from an earlier stall would count as a read of this one, so it goes before the
    // sign appears.
    DeleteFileA(held.c_str());
    std::ofstream(m_sign).put('\n');
    for (DWORD start = GetTickCount(); GetTickCount() - start < boundMs; Sleep(100))
        if (GetFileAttributesA(held.c_str()) != INVALID_FILE_ATTRIBUTES) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no read of the share came within " << boundMs / 1000 << " s";
}

void ShareThatDropsOff::LetGo()
{
    DeleteFileA(m_sign.c_str());
}

std::string SilentWave(unsigned seconds)
{
    // Two channels of 2 bytes make 4 bytes a frame: 1 s is 176400 bytes.
    const uint32_t data = seconds * 44100u * 4u;
    // The length is given because the literal holds NULs, at which a plain conversion would stop.
    std::string bytes("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data", 40);
    const auto put = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(char(value >> (8 * i)));
    };
    put(data);
    bytes.resize(bytes.size() + data);
    // The size leaves out the first 8 bytes: for 1 s, 44 + 176400 - 8 = 176436.
    const uint32_t riff = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = char(riff >> (8 * i));
    return bytes;
}

} // namespace TestSupport
