// A song's ring made on its opening's thread while the drawing thread rests, wakes or releases the sound device (the
// wallpaper's pause), on Wine's real DirectSound into the sound card's file sink: every ring sounds after the wake and
// none is made on a device being released.
#include "AudioSink.h"
#include "DeviceFixture.h"

#include "Sound/DirectSoundStream.h"
#include "Sound/MusicTrack.h"
#include "Sound/OggStream.h"
#include "Sound/SoundDeviceRest.h"
#include "Sound/TrackOpening.h"
#include "Utils/OurThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Holds a ring's making inside the device lock, the device read and the buffer not made yet, until the test lets it go.
struct MakingHold {
    static MakingHold*& Current()
    {
        static MakingHold* current = nullptr;
        return current;
    }
    static void Hook()
    {
        MakingHold* hold = Current();
        if (!hold) return;
        SetEvent(hold->reached);
        WaitForSingleObject(hold->letGo, 30000);
    }
    MakingHold()
    {
        Current() = this;
        DirectSoundStream::SetMakingHook(&Hook);
    }
    ~MakingHold()
    {
        SetEvent(letGo);
        DirectSoundStream::SetMakingHook(nullptr);
        Current() = nullptr;
        CloseHandle(reached);
        CloseHandle(letGo);
    }
    MakingHold(const MakingHold&) = delete;
    MakingHold& operator=(const MakingHold&) = delete;

    const HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// A one-second tone from the test's resources, opened as the music player opens a song: on a thread of its own.
std::unique_ptr<CTrackOpening> StartOpening()
{
    CMusicTrack source;
    source.SetSource("TONE.OGG", 0, CMusicTrack::kOggTrack);
    return std::unique_ptr<CTrackOpening>(new CTrackOpening(source, false, nullptr));
}

CTrackOpening::Result AnswerOf(const CTrackOpening& opening)
{
    WaitUntil([&] { return opening.GetResult() != CTrackOpening::kPending; }, 30000);
    return opening.GetResult();
}

// Whether the held opening holds the device lock, as it must while it reads the device and makes its buffer. A lock
// that another thread gets meanwhile is given back at once.
bool HeldInsideTheDeviceLock()
{
    if (!SoundDeviceLock().try_lock()) return true;
    SoundDeviceLock().unlock();
    return false;
}

// Runs a change of the device on a thread of its own, as the drawing thread would while an opening is held: it
// waits for the device lock until the opening lets go. The change owns what it needs, so a test that gives up
// waiting for it leaves nothing behind that it still uses.
class DeviceChange {
public:
    explicit DeviceChange(std::function<HRESULT()> change)
    {
        const std::shared_ptr<HRESULT> result = m_Result;
        m_hThread = StartOurThread([result, change] { *result = change(); });
    }
    ~DeviceChange()
    {
        if (m_hThread) CloseHandle(m_hThread);
    }
    DeviceChange(const DeviceChange&) = delete;
    DeviceChange& operator=(const DeviceChange&) = delete;

    bool WaitUntilDone(DWORD timeoutMs) const
    {
        return m_hThread && WaitForSingleObject(m_hThread, timeoutMs) == WAIT_OBJECT_0;
    }
    HRESULT Result() const { return *m_Result; }

private:
    std::shared_ptr<HRESULT> m_Result = std::make_shared<HRESULT>(E_PENDING);
    HANDLE m_hThread = nullptr;
};

// Whether the sound card's latest fifth of a second carries the half-scale tone (its peak over 8,000) or, for false, is
// silent (no sample over 100, -50 dBFS), within 20 s: the sink is fed in real time, which a loaded machine stretches.
bool SinkEndsWithTone(bool tone)
{
    using namespace TestSupport;
    return WaitUntil(
            [tone] {
                const size_t window = AudioSink::Format().nAvgBytesPerSec / 5;
                const size_t size = AudioSink::Size();
                if (window == 0 || size < window) return false;
                const int loudest = AudioSink::LoudestSample(AudioSink::Read(size - window, window));
                return tone ? loudest > 8000 : loudest < 100;
            },
            20000);
}

// The device's references: its own and what still holds it (a ring's buffer holds its device).
ULONG DeviceReferences()
{
    IDirectSound8* device = GetDirectSound();
    if (!device) return 0;
    device->AddRef();
    return device->Release();
}

} // namespace

// The opening is held inside the device lock, about to make its ring's buffer, while another thread changes the
// device (and waits for the lock), then goes on; the luck rows race without the hold, the rest coming a little later
// each time.
TEST_F(SoundDeviceTest, ARingMadeWhileTheDeviceRestsOrWakesSoundsAfterTheWake)
{
    enum When { kRestedBefore, kHeldRest, kHeldWake, kHeldRestAndWake, kRacingRest, kRacingWake };
    const struct {
        const char* what;
        When when;
        int rounds;
    } cases[] = {
            {"made while the device rests", kRestedBefore, 1},
            {"the device rests while the ring is about to be made", kHeldRest, 2},
            {"the device wakes while the ring is about to be made", kHeldWake, 2},
            {"the device rests and wakes while the ring is about to be made", kHeldRestAndWake, 2},
            {"the device rests as the ring is made", kRacingRest, 8},
            {"the device wakes as the ring is made", kRacingWake, 8},
    };
    const ULONG references = DeviceReferences();
    ASSERT_GT(references, 0u);
    for (const auto& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            const bool held = c.when == kHeldRest || c.when == kHeldWake || c.when == kHeldRestAndWake;
            if (c.when == kRestedBefore || c.when == kHeldWake || c.when == kRacingWake) {
                RestSoundDevice();
                ASSERT_TRUE(IsDirectSoundResting());
            }
            std::unique_ptr<MakingHold> hold(held ? new MakingHold : nullptr);
            std::unique_ptr<CTrackOpening> opening = StartOpening();
            const bool rests = c.when == kHeldRest || c.when == kHeldRestAndWake || c.when == kRacingRest;
            const bool wakes = c.when == kHeldWake || c.when == kHeldRestAndWake || c.when == kRacingWake;
            const auto change = [rests, wakes] {
                if (rests) RestSoundDevice();
                return wakes ? WakeSoundDevice() : S_OK;
            };
            if (hold) {
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hold->reached, 30000))
                        << "waited for the opening to come to its ring's making";
                if (!HeldInsideTheDeviceLock()) {
                    SetEvent(hold->letGo);
                    EXPECT_NE(CTrackOpening::kPending, AnswerOf(*opening)) << "waited for the opening's answer";
                    FAIL() << "the opening makes its ring outside the device lock: the device could change under it";
                }
                const DeviceChange changing(change);
                for (int spin = 0; spin < round * 50; ++spin) SwitchToThread();
                SetEvent(hold->letGo);
                ASSERT_TRUE(changing.WaitUntilDone(30000)) << "waited for the device's change after the opening";
                ASSERT_EQ(S_OK, changing.Result()) << "the device's change";
            } else {
                for (int spin = 0; spin < round * 50; ++spin) SwitchToThread();
                ASSERT_EQ(S_OK, change()) << "the device's change";
            }
            ASSERT_EQ(CTrackOpening::kOpened, AnswerOf(*opening)) << "waited for the opening's answer";
            hold.reset();
            ASSERT_EQ(S_OK, WakeSoundDevice());
            ASSERT_NE(nullptr, GetDirectSound());

            {
                // The track's end releases its back end.
                CMusicTrack track;
                track.SetSource("TONE.OGG", 0, CMusicTrack::kOggTrack);
                opening->MoveBackEndTo(track, nullptr);
                ASSERT_NE(nullptr, track.GetOggStream());
                track.ApplyStateToBackEnd();
                ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000)) << "waited for the sound card's file sink";
                EXPECT_TRUE(SinkEndsWithTone(false)) << "waited for the sound card to fall silent: nothing plays yet";
                track.Play(true);
                EXPECT_TRUE(SinkEndsWithTone(true))
                        << "waited for the sound card to carry the tone: the ring sounds after the wake";
            }
            opening.reset();
            EXPECT_EQ(references, DeviceReferences()) << "the ring's buffer went with it";
            if (HasFailure()) return;
        }
    }
}

// The device is released for good (the run ends) before an opening comes to make its ring, or while it makes it:
// the ring is never made on a released device. Before, the opening fails cleanly; while, the release waits for the
// making, and the ring's buffer keeps its device until the ring goes.
TEST_F(SoundDeviceTest, ARingIsNeverMadeOnADeviceReleasedMeanwhile)
{
    for (const bool whileMaking : {false, true}) {
        SCOPED_TRACE(whileMaking ? "released while the ring is made" : "released before the ring is made");
        if (!whileMaking) {
            ReleaseDirectSound();
            std::unique_ptr<CTrackOpening> opening = StartOpening();
            EXPECT_EQ(CTrackOpening::kFailed, AnswerOf(*opening)) << "waited for the opening's answer";
            ASSERT_EQ(S_OK, InitDirectSound(m_hWnd)) << "the device started again for the next row";
            continue;
        }
        MakingHold hold;
        std::unique_ptr<CTrackOpening> opening = StartOpening();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hold.reached, 30000))
                << "waited for the opening to come to its ring's making";
        if (!HeldInsideTheDeviceLock()) {
            SetEvent(hold.letGo);
            EXPECT_NE(CTrackOpening::kPending, AnswerOf(*opening)) << "waited for the opening's answer";
            FAIL() << "the opening makes its ring outside the device lock: the device could go under it";
        }
        const DeviceChange release([] {
            ReleaseDirectSound();
            return S_OK;
        });
        SetEvent(hold.letGo);
        ASSERT_TRUE(release.WaitUntilDone(30000)) << "waited for the device's release after the opening";
        EXPECT_EQ(CTrackOpening::kOpened, AnswerOf(*opening)) << "waited for the opening's answer";
        EXPECT_EQ(nullptr, GetDirectSound());
        opening.reset(); // the ring gives its buffer and the device back
    }
}
