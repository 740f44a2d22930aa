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

#include <functional>
#include <memory>
#include <string>

namespace {

// Holds a ring's making just before its buffer is made, until the test lets it go.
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

// Whether the sound card's latest fifth of a second carries the tone (or, for false, carries none), within 20 s: the
// sink is fed in real time, which a loaded machine stretches.
bool SinkEndsWithTone(bool tone)
{
    using namespace TestSupport;
    return WaitUntil(
            [tone] {
                const size_t window = AudioSink::Format().nAvgBytesPerSec / 5;
                const size_t size = AudioSink::Size();
                if (window == 0 || size < window) return false;
                return (AudioSink::LoudestSample(AudioSink::Read(size - window, window)) > 8000) == tone;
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

// The opening is held just before it makes its ring's buffer while the drawing thread changes the device, then goes
// on; the luck rows race without the hold, the rest coming a little later each time.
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
            if (hold) {
                ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hold->reached, 30000));
            }
            for (int spin = 0; spin < round * 50; ++spin) SwitchToThread();
            if (c.when == kHeldRest || c.when == kHeldRestAndWake || c.when == kRacingRest) RestSoundDevice();
            if (c.when == kHeldWake || c.when == kHeldRestAndWake || c.when == kRacingWake) {
                ASSERT_EQ(S_OK, WakeSoundDevice());
            }
            if (hold) SetEvent(hold->letGo);
            ASSERT_EQ(CTrackOpening::kOpened, AnswerOf(*opening));
            hold.reset();
            ASSERT_EQ(S_OK, WakeSoundDevice());
            ASSERT_NE(nullptr, GetDirectSound());

            CMusicTrack track;
            track.SetSource("TONE.OGG", 0, CMusicTrack::kOggTrack);
            opening->MoveBackEndTo(track, nullptr);
            ASSERT_NE(nullptr, track.GetOggStream());
            track.ApplyStateToBackEnd();
            ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000));
            EXPECT_TRUE(SinkEndsWithTone(false)) << "nothing plays yet";
            track.Play(true);
            EXPECT_TRUE(SinkEndsWithTone(true)) << "the ring sounds after the wake";
            track.Release();
            opening.reset();
            EXPECT_EQ(references, DeviceReferences()) << "the ring's buffer went with it";
            if (HasFailure()) return;
        }
    }
}

// The device is released for good (the run ends) while an opening is about to make its ring: the ring is not made on
// it, and the opening fails cleanly.
TEST_F(SoundDeviceTest, ARingIsNeverMadeOnADeviceReleasedMeanwhile)
{
    MakingHold hold;
    std::unique_ptr<CTrackOpening> opening = StartOpening();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hold.reached, 30000));
    ReleaseDirectSound();
    SetEvent(hold.letGo);
    EXPECT_EQ(CTrackOpening::kFailed, AnswerOf(*opening));
    EXPECT_EQ(nullptr, GetDirectSound());
}
