// A track's ring at its end on Wine's real DirectSound into the sound card's file sink: a watchdog that does not get
// to run while the ring plays past what was written lets nothing of the track be heard again.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "WaveBytes.h"

#include "Sound/DirectSoundStream.h"
#include "Sound/OggStream.h"

#include <mutex>
#include <string>

using namespace SoundTestData;

namespace {

// Holds the watchdog of one track's ring once the track is decoded to its end and the ring has less than a quarter
// of a second left to play (or has played past its end), until the test lets it go.
class WatchdogHold {
public:
    explicit WatchdogHold(const COggStream& stream) : m_Stream(stream)
    {
        const std::lock_guard<std::mutex> hold(Lock());
        Current() = this;
        DirectSoundStream::SetWatchdogHook(&Hook);
    }
    ~WatchdogHold()
    {
        LetGo();
        {
            // The hook reads the hold under this lock: once it is off, no watchdog touches it again.
            const std::lock_guard<std::mutex> hold(Lock());
            Current() = nullptr;
        }
        DirectSoundStream::SetWatchdogHook(nullptr);
        CloseHandle(m_Reached);
        CloseHandle(m_LetGo);
    }
    WatchdogHold(const WatchdogHold&) = delete;
    WatchdogHold& operator=(const WatchdogHold&) = delete;

    bool WaitUntilHeld(DWORD timeoutMs) const { return WaitForSingleObject(m_Reached, timeoutMs) == WAIT_OBJECT_0; }
    void LetGo() const { SetEvent(m_LetGo); }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static WatchdogHold*& Current()
    {
        static WatchdogHold* current = nullptr;
        return current;
    }
    static void Hook(DirectSoundStream* ring)
    {
        const std::lock_guard<std::mutex> hold(Lock());
        WatchdogHold* self = Current();
        if (!self || ring != self->m_Stream.GetRing() || WaitForSingleObject(self->m_LetGo, 0) == WAIT_OBJECT_0) return;
        if (self->m_Stream.GetState() != COggStream::kDraining || !ring->IsPlaying()) return;
        // While the track drains nothing is written: a ring with no room left has played past its end.
        const DWORD free = ring->GetAvailableSize();
        if (free != 0 && ring->GetBufferSize() - free > ring->GetFormat().nAvgBytesPerSec / 4) return;
        SetEvent(self->m_Reached);
        WaitForSingleObject(self->m_LetGo, 60000);
    }

    const COggStream& m_Stream;
    const HANDLE m_Reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE m_LetGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// The seconds, from the start of the PCM, of the first 10 ms window that carries the tone after a silence of at least
// 50 ms that followed the tone; negative when the tone never comes back.
double ToneHeardAgainAt(const std::string& pcm, unsigned samplesPerSecond)
{
    const size_t window = samplesPerSecond / 100 * 4;
    bool sounded = false;
    int silentRun = 0;
    for (size_t pos = 0; window && pos + window <= pcm.size(); pos += window) {
        double left = 0.0, right = 0.0;
        StereoRms(pcm.substr(pos, window), &left, &right);
        if (left > 3000.0) {
            if (silentRun >= 5) return static_cast<double>(pos / 4) / samplesPerSecond;
            sounded = true;
            silentRun = 0;
        } else if (sounded) {
            ++silentRun;
        }
    }
    return -1.0;
}

} // namespace

TEST_F(SoundDeviceTest, AWatchdogStarvedAtATracksEndLetsNothingBeHeardTwice)
{
    // Six seconds, twice the ring: at the end the ring holds the track's first half behind its last sound.
    using namespace TestSupport;
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "SIX.OGG"));
    EXPECT_TRUE(stream.SetVolume(100));
    WatchdogHold hold(stream);
    ASSERT_TRUE(stream.Play(false));
    ASSERT_TRUE(AudioSink::WaitUntilReady(10000)) << "waited for the sound card to open its file sink";
    const WAVEFORMATEX format = AudioSink::Format();
    ASSERT_GT(format.nSamplesPerSec, 0u);
    const size_t second = format.nAvgBytesPerSec / format.nBlockAlign * format.nBlockAlign;
    ASSERT_TRUE(hold.WaitUntilHeld(30000)) << "waited for the watchdog to come to the track's end";
    const size_t heldAt = AudioSink::Size();
    // What the ring had left, then 300 ms more while nobody looks at it.
    EXPECT_TRUE(AudioSink::WaitForSize(heldAt + second * 55 / 100, 20000))
            << "waited for the sound card to take 0.55 s while the watchdog was held";
    hold.LetGo();
    EXPECT_TRUE(WaitUntil([&] { return !stream.IsPlaying(); }, 20000))
            << "waited for the track to end once its watchdog looked again";
    const size_t endedAt = AudioSink::Size();
    EXPECT_TRUE(AudioSink::WaitForSize(endedAt + second / 2, 20000))
            << "waited for the sound card to take half a second after the track's end";

    // From a second before the hold: the tone, its end, and then silence only.
    const size_t from = heldAt > second ? heldAt - second : 0;
    EXPECT_GT(AudioSink::LoudestSample(AudioSink::Read(from, heldAt - from)), 8000) << "the track sounded before the hold";
    const std::string heard = AudioSink::ToStereo16(AudioSink::Read(from, AudioSink::Size() - from));
    EXPECT_LT(ToneHeardAgainAt(heard, format.nSamplesPerSec), 0.0)
            << "seconds after a second before the hold at which the track was heard again (the hold began at 1 s)";
}
