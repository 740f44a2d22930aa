// A folder served through FUSE (tools/bench/slow-storage.py --stall-on) as a share that drops off mid-song: its reads
// answer at once until Stall, then each waits until the share is let go (LetGo, or the share's end at the latest);
// and the songs a test puts on it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace TestSupport {

class ShareThatDropsOff {
public:
    // The share's files are kept in FOLDER\store and served at FOLDER\Share.
    explicit ShareThatDropsOff(const std::string& folder);
    ~ShareThatDropsOff();
    ShareThatDropsOff(const ShareThatDropsOff&) = delete;
    ShareThatDropsOff& operator=(const ShareThatDropsOff&) = delete;

    // Where a file is kept (written by the test), and where a program finds it through the share.
    std::string Store(const std::string& name) const { return m_store + "\\" + name; }
    std::string Shared(const std::string& name) const { return m_mount + "\\" + name; }
    // Serves the store's files, once someFile is there.
    ::testing::AssertionResult Mount(const std::string& someFile);
    // From now on every read waits; success once one does (a program's thread waits in it).
    ::testing::AssertionResult Stall(DWORD boundMs);
    // Every read answers again, the waiting ones first.
    void LetGo();

private:
    std::string m_store, m_mount, m_sign;
    bool m_mounted = false;
};

// A WAV file of silence, 16-bit stereo at 44.1 kHz.
std::string SilentWave(unsigned seconds);

} // namespace TestSupport
