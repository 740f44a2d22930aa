// The DirectSound layer and sound objects on Wine's real DirectSound, with
// what the sound card received read back from the file sink.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"
#include "SoundDeviceStandIn.h"
#include "WaveBytes.h"

#include "Scene/Object.h"
#include "Sound/SoundDeviceRest.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundVolume.h"
#include "Utils/WorkLeftRunning.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <thread>

using namespace SoundTestData;

namespace {
// Waits for this much more sound at the card and returns the stereo 16-bit samples
// of that stretch, leaving out its first tenth of a second.
std::string ListenFor(double seconds)
{
    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    const size_t start = TestSupport::AudioSink::Size();
    const size_t bytes
            = static_cast<size_t>(seconds * format.nAvgBytesPerSec) / format.nBlockAlign * format.nBlockAlign;
    const size_t skip = static_cast<size_t>(0.1 * format.nAvgBytesPerSec) / format.nBlockAlign * format.nBlockAlign;
    if (!TestSupport::AudioSink::WaitForSize(start + bytes, 10000)) return std::string();
    return TestSupport::AudioSink::ToStereo16(TestSupport::AudioSink::Read(start + skip, bytes - skip));
}

// The RMS at the listener of the half-scale test tone placed four times its minimum distance away, all on one side:
// a quarter of its 11,585, times the volume's attenuation.
double PlacedToneRms(unsigned volume)
{
    return 11585.0 / 4.0 * std::pow(10.0, PercentToAttenuation(volume) / 2000.0);
}

class MovingObject : public Object {
public:
    MovingObject() : Object("owl") { }
    void MoveTo(const D3DXVECTOR3& position)
    {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, position.x, position.y, position.z);
        SetWorldMatrix(world);
    }
};
} // namespace

TEST(DirectSoundLayer, StartAndReleaseLogTheirLinesInOrder)
{
    HWND hWnd = CreateWindowExA(0, "STATIC", "sound test", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    TestSupport::LogCapture log;
    EXPECT_EQ(E_FAIL, SetDistanceFactor(0.5f)) << "no listener yet";
    const HRESULT hr = InitDirectSound(hWnd);
    if (FAILED(hr)) {
        ReleaseDirectSound();
        DestroyWindow(hWnd);
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device: " << log.Text();
    }
    EXPECT_NE(nullptr, GetDirectSound());
    EXPECT_TRUE(HasSoundListener());
    EXPECT_TRUE(log.Contains(" Sound device: "));
    EXPECT_TRUE(log.Contains(" Sound device parameters:"));
    EXPECT_TRUE(log.Contains("  supports sample rates from "));
    EXPECT_EQ(S_OK, SetDistanceFactor(0.05f));
    EXPECT_NEAR(0.05f, GetDistanceFactor(), 1e-6f);

    ReleaseDirectSound();
    DestroyWindow(hWnd);
    const std::vector<std::string> lines = log.Lines();
    std::vector<std::string> release;
    for (const std::string& line : lines)
        if (line.rfind(" Release ", 0) == 0) release.push_back(line);
    EXPECT_EQ(
            (std::vector<std::string> {" Release g_pDSBPrimary", " Release g_pDSListener", " Release g_pDS"}), release);
    EXPECT_EQ(nullptr, GetDirectSound());
}

namespace {

// The system's device behind a driver whose last release never lets go (Wine's ALSA driver with the wall clock set
// back): every call goes through to it, but the release that would free it waits until the test lets it go.
class StallingDevice final : public TestSupport::SoundDeviceStandIn {
public:
    explicit StallingDevice(IDirectSound8* real) : SoundDeviceStandIn(real) { }
    static HANDLE LetGo()
    {
        static const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        return letGo;
    }

private:
    void LastRelease() override
    {
        WaitForSingleObject(LetGo(), INFINITE);
        m_real->Release();
    }
};

// The log's lines of the device's release and of a driver's stall, in their order.
std::vector<std::string> ReleaseLines(const TestSupport::LogCapture& log)
{
    std::vector<std::string> release;
    for (const std::string& line : log.Lines())
        if (line.rfind(" Release ", 0) == 0 || line.rfind(" The sound driver", 0) == 0) release.push_back(line);
    return release;
}

const char* const kStallLine
        = " The sound driver had not let go of the device after 2 s; the run goes on without waiting for it";

} // namespace

// A device opened through the stand-in whose driver never lets go until the test says so; whatever a case left, its
// end lets the driver go and releases what is still open.
class StallingDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEvent(StallingDevice::LetGo());
        SetSoundDeviceMaker(&TestSupport::MakeSoundDeviceStandIn<StallingDevice>);
        hWnd = CreateWindowExA(0, "STATIC", "sound test", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
        if (FAILED(InitDirectSound(hWnd))) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device: " << log.Text();
    }
    void TearDown() override
    {
        SetEvent(StallingDevice::LetGo());
        ReleaseDirectSound();
        SetSoundDeviceMaker(nullptr);
        DestroyWindow(hWnd);
    }

    HWND hWnd = nullptr;
    TestSupport::LogCapture log;
};

// The device's last release, held by its driver, holds the clean-up no longer than its bound: the lines in their
// order, the stall said, the release left counted for the end of the process to name.
TEST_F(StallingDriver, ADriverThatNeverLetsGoHoldsTheReleaseNoLongerThanItsBound)
{
    EXPECT_EQ("", DescribeWorkRunning());
    CallOnThread releasing([] { ReleaseDirectSound(); });
    const bool returned = releasing.Returned();
    EXPECT_EQ("1 x the sound device's release", DescribeWorkRunning());
    if (!returned) {
        // The release holds the device lock: nothing more can be asked of the layer until the driver lets go.
        SetEvent(StallingDevice::LetGo());
        releasing.Join();
        FAIL() << "the release waited for the driver without a bound";
    }
    EXPECT_EQ((std::vector<std::string> {
                      " Release g_pDSBPrimary", " Release g_pDSListener", " Release g_pDS", kStallLine}),
            ReleaseLines(log));
    EXPECT_EQ(nullptr, GetDirectSound());

    SetEvent(StallingDevice::LetGo());
    releasing.Join();
    EXPECT_TRUE(WaitUntil([] { return DescribeWorkRunning().empty(); }, 10000)) << DescribeWorkRunning();
}

// The wallpaper's rest releases the device on the main thread: a driver that never lets go holds it no longer than
// the bound, the device counts as resting, and it opens again on waking while the stalled release still sits there.
TEST_F(StallingDriver, ADriverThatNeverLetsGoHoldsARestNoLongerThanItsBound)
{
    CallOnThread resting([] { RestDirectSound(); });
    const bool returned = resting.Returned();
    EXPECT_EQ("1 x the sound device's release", DescribeWorkRunning());
    if (!returned) {
        SetEvent(StallingDevice::LetGo());
        resting.Join();
        FAIL() << "the rest waited for the driver without a bound";
    }
    EXPECT_EQ(std::vector<std::string> {kStallLine}, ReleaseLines(log));
    EXPECT_TRUE(IsDirectSoundResting());
    EXPECT_EQ(nullptr, GetDirectSound());
    EXPECT_EQ(S_OK, WakeDirectSound());
    EXPECT_NE(nullptr, GetDirectSound());

    SetEvent(StallingDevice::LetGo());
    resting.Join();
    ReleaseDirectSound();
    EXPECT_TRUE(WaitUntil([] { return DescribeWorkRunning().empty(); }, 10000)) << DescribeWorkRunning();
}

TEST_F(SoundDeviceTest, APlacedSoundIsHeardOnItsSide)
{
    TestSupport::ScratchFolder folder("placed");
    ASSERT_TRUE(folder.Write("tone.wav", SineWave(1, 44100, 44100 * 2, 440.0)));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("tone.wav").c_str(), SoundObject::kWave, true, false));
    ASSERT_TRUE(sound.Is3D());
    EXPECT_EQ(S_OK, sound.SetObjectProperties(1.0f, 100.0f));
    SetListenerPosition(D3DVECTOR {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(S_OK, SetListenerParameters(D3DVECTOR {0.0f, 1.0f, 0.0f}, D3DVECTOR {0.0f, 0.0f, 1.0f}, 0.0f));

    sound.SetPosition(D3DXVECTOR3(4.0f, 0.0f, 0.0f));
    ASSERT_EQ(S_OK, sound.PlayBuffer(true));
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(3000)) << "the sound card was not redirected to the file sink";
    double left = 0.0, right = 0.0;
    StereoRms(ListenFor(0.4), &left, &right);
    // Within a fifth of the level the distance gives (2 dB; the volume's steps from 80 to 100 are 5 dB).
    EXPECT_NEAR(PlacedToneRms(100), right, 0.2 * PlacedToneRms(100));
    EXPECT_GT(right, 1.5 * left) << "left " << left << ", right " << right;

    sound.SetPosition(D3DXVECTOR3(-4.0f, 0.0f, 0.0f));
    StereoRms(ListenFor(0.4), &left, &right);
    EXPECT_NEAR(PlacedToneRms(100), left, 0.2 * PlacedToneRms(100));
    EXPECT_GT(left, 1.5 * right) << "left " << left << ", right " << right;

    EXPECT_EQ(S_OK, sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
    StereoRms(ListenFor(0.3), &left, &right);
    EXPECT_LT(left + right, 50.0) << "a stopped sound is silent";
}

TEST_F(SoundDeviceTest, APausedSoundComesBackAsItWasAfterTheDeviceRested)
{
    TestSupport::ScratchFolder folder("rested");
    ASSERT_TRUE(folder.Write("tone.wav", SineWave(1, 44100, 44100 * 2, 440.0)));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("tone.wav").c_str(), SoundObject::kWave, true, true));
    EXPECT_EQ(S_OK, sound.SetObjectProperties(1.0f, 100.0f));
    ASSERT_EQ(S_OK, SetDistanceFactor(0.5f));
    SetListenerPosition(D3DVECTOR {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(S_OK, SetListenerParameters(D3DVECTOR {0.0f, 1.0f, 0.0f}, D3DVECTOR {0.0f, 0.0f, 1.0f}, 0.0f));
    sound.SetPosition(D3DXVECTOR3(4.0f, 0.0f, 0.0f));
    ASSERT_EQ(S_OK, sound.SetVolume(80));
    sound.SetFrequency(33075);
    const unsigned volume = sound.GetVolume();
    ASSERT_EQ(S_OK, sound.PlayBuffer(true));
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(3000)) << "the sound card was not redirected to the file sink";

    SoundObject::PauseAll();
    RestSoundDevice();
    EXPECT_EQ(nullptr, GetDirectSound()) << "the device is released";
    EXPECT_EQ(nullptr, sound.GetBuffer());
    ASSERT_EQ(S_OK, WakeSoundDevice());
    SoundObject::ResumeAll();
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(3000)) << "the sink opened again";

    EXPECT_TRUE(sound.IsPlaying()) << "the looping sound goes on";
    EXPECT_TRUE(sound.Is3D());
    EXPECT_EQ(volume, sound.GetVolume());
    EXPECT_EQ(33075u, sound.GetFrequency());
    EXPECT_NEAR(0.5f, GetDistanceFactor(), 1e-6f) << "the listener's parameters are the ones set before";
    const D3DXVECTOR3 position = sound.GetPosition();
    EXPECT_NEAR(4.0f, position.x, 1e-5f);
    double left = 0.0, right = 0.0;
    StereoRms(ListenFor(0.4), &left, &right);
    EXPECT_NEAR(PlacedToneRms(80), right, 0.2 * PlacedToneRms(80))
            << "heard again at its volume of 80 (full loudness gives " << PlacedToneRms(100)
            << "), from its bytes kept through the rest";
    EXPECT_GT(right, 1.5 * left) << "on its side: left " << left << ", right " << right;
}

TEST_F(SoundDeviceTest, VolumeMuteAndRangeFollowTheVolumeLaw)
{
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, "TONE.OGG", SoundObject::kOgg, false, false));
    EXPECT_EQ("TONE.OGG", sound.GetName());
    EXPECT_NEAR(1.0f, sound.GetDuration(), 0.01f);
    EXPECT_EQ(S_OK, sound.SetVolume(50));
    EXPECT_EQ(50u, sound.GetVolume());

    sound.ToggleMute();
    EXPECT_EQ(0u, sound.GetVolume());
    EXPECT_EQ(E_FAIL, sound.SetVolume(10)) << "while muted the volume is only remembered";
    EXPECT_EQ(0u, sound.GetVolume());
    sound.ToggleMute();
    EXPECT_EQ(10u, sound.GetVolume());

    sound.SetMaxVolume(20);
    EXPECT_EQ(S_OK, sound.SetVolume(100));
    EXPECT_EQ(20u, sound.GetVolume());
    EXPECT_EQ(S_OK, sound.SetVolume(50));
    EXPECT_EQ(10u, sound.GetVolume());
}

TEST_F(SoundDeviceTest, PositionsCrossBetweenSceneAndDirectSoundCoordinates)
{
    {
        SoundObject named;
        ASSERT_EQ(S_OK, named.Create(7, "", SoundObject::kOgg, false, false));
        EXPECT_EQ("Sound id 7", named.GetName());
    }
    // 3D buffers take mono sounds only.
    TestSupport::ScratchFolder folder("mono");
    ASSERT_TRUE(folder.Write("mono.wav", SineWave(1, 44100, 4410, 300.0)));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("mono.wav").c_str(), SoundObject::kWave, true, true));
    sound.SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    const D3DXVECTOR3 back = sound.GetPosition();
    EXPECT_FLOAT_EQ(1.0f, back.x);
    EXPECT_FLOAT_EQ(2.0f, back.y);
    EXPECT_FLOAT_EQ(3.0f, back.z);
    DS3DBUFFER params = {};
    sound.Get3DParameters(&params);
    EXPECT_FLOAT_EQ(3.0f, params.vPosition.y);
    EXPECT_FLOAT_EQ(2.0f, params.vPosition.z);

    EXPECT_EQ(S_OK, sound.SetObjectProperties(0.0f, 50.0f));
    sound.Get3DParameters(&params);
    EXPECT_FLOAT_EQ(FLT_EPSILON, params.flMinDistance);
    EXPECT_FLOAT_EQ(50.0f, params.flMaxDistance);

    MovingObject owl;
    owl.MoveTo(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    sound.AttachToObject(&owl);
    EXPECT_EQ(&sound, SoundObject::FindByObject(&owl));
    EXPECT_FLOAT_EQ(7.0f, sound.GetPosition().z) << "attaching follows the object at once";
    owl.MoveTo(D3DXVECTOR3(-1.0f, 0.0f, 2.0f));
    SoundObject::UpdateAll();
    EXPECT_FLOAT_EQ(-1.0f, sound.GetPosition().x);

    const DSCAPS caps = GetStartupDeviceCaps();
    if (caps.dwMinSecondarySampleRate > 100) {
        sound.SetFrequency(10);
        EXPECT_EQ(caps.dwMinSecondarySampleRate, sound.GetFrequency());
    }
    EXPECT_EQ(44100u, sound.GetInitialFrequency());
}

TEST_F(SoundDeviceTest, ADamagedSoundLogsAndStaysSilent)
{
    TestSupport::ScratchFolder folder("damaged");
    std::string ogg;
    {
        HRSRC found = FindResourceA(nullptr, "TONE.OGG", MAKEINTRESOURCEA(10));
        ogg.assign(
                static_cast<const char*>(LockResource(LoadResource(nullptr, found))), SizeofResource(nullptr, found));
    }
    std::string damaged = ogg;
    for (size_t i = ogg.size() / 2; i < ogg.size() / 2 + 400; ++i) damaged[i] = static_cast<char>(i * 37);
    const struct {
        const char* name;
        std::string bytes;
        int type;
    } cases[] = {
            {"damaged.ogg", damaged, SoundObject::kOgg},
            {"garbage.ogg", std::string(3000, 'x'), SoundObject::kOgg},
            {"truncated.wav", SineWave(1, 22050, 5000, 300.0).substr(0, 30), SoundObject::kWave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.Write(c.name, c.bytes));
        TestSupport::LogCapture log;
        SoundObject sound;
        EXPECT_TRUE(FAILED(sound.Create(0, folder.File(c.name).c_str(), c.type, true, false)));
        EXPECT_FALSE(log.Lines().empty());
        EXPECT_EQ(nullptr, sound.GetBuffer());
        EXPECT_EQ(E_FAIL, sound.PlayBuffer(false));
        EXPECT_FALSE(sound.IsPlaying());
    }
}

TEST(SoundList, SoundsLeaveTheListWhenDeleted)
{
    const size_t before = SoundObject::GetSoundList().size();
    {
        SoundObject a, b;
        EXPECT_EQ(before + 2, SoundObject::GetSoundList().size());
        EXPECT_EQ(before + 2, SoundObject::ToggleMuteAll());
        EXPECT_TRUE(a.IsMuted());
        SoundObject::ToggleMuteAll();
        EXPECT_FALSE(b.IsMuted());
    }
    EXPECT_EQ(before, SoundObject::GetSoundList().size());
    SoundObject::UpdateAll(); // walks only living sounds
}

TEST(SoundList, CreateWithoutDeviceFails)
{
    TestSupport::LogCapture log;
    SoundObject sound;
    EXPECT_EQ(E_FAIL, sound.Create(0, "TONE.OGG", SoundObject::kOgg, false, false));
    EXPECT_TRUE(log.Contains("  SoundObject error: No DirectSound interface"));
    EXPECT_EQ(E_FAIL, sound.Stop());
    EXPECT_EQ(0u, sound.GetVolume());
}

TEST_F(SoundDeviceTest, AVolumeAboveFullLoudnessIsAcceptedEveryFrame)
{
    TestSupport::ScratchFolder folder("loud");
    ASSERT_TRUE(folder.Write("short.wav", SineWave(1, 44100, 4410, 600.0)));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("short.wav").c_str(), SoundObject::kWave, true, false));
    TestSupport::LogCapture log;
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(S_OK, sound.SetVolume(150));
    EXPECT_EQ(100u, sound.GetVolume());
    EXPECT_EQ("", log.Text()) << "nothing logged, frame after frame";
}

TEST_F(SoundDeviceTest, PlayingTimesRepeatsTheSoundAcrossFrames)
{
    TestSupport::ScratchFolder folder("times");
    // 0.3 s a play: a frame that comes late on a busy machine still sees each repeat begin.
    ASSERT_TRUE(folder.Write("short.wav", SineWave(1, 44100, 13230, 600.0)));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("short.wav").c_str(), SoundObject::kWave, false, false));
    ASSERT_EQ(S_OK, sound.PlayBufferTimes(3));
    int starts = 1;
    DWORD lastCursor = 0;
    // Frames until the sound is quiet for good (three plays of 0.3 s take about 0.9 s);
    // each repeat starts again from the beginning, so the play cursor jumps back.
    // Frames go on for a while after the last play ended: no fourth start may come.
    DWORD quietSince = 0;
    const bool ended = WaitUntil(
            [&] {
                sound.Update();
                DWORD cursor = 0;
                sound.GetBuffer()->GetCurrentPosition(&cursor, nullptr);
                if (sound.IsPlaying() && cursor < lastCursor) ++starts;
                lastCursor = cursor;
                if (sound.IsPlaying()) quietSince = 0;
                else if (!quietSince) quietSince = GetTickCount();
                return quietSince && GetTickCount() - quietSince > 300;
            },
            6000);
    EXPECT_TRUE(ended) << "the repeats end";
    EXPECT_EQ(3, starts);
    EXPECT_FALSE(sound.IsPlaying());

    ASSERT_EQ(S_OK, sound.PlayBufferTimes(3));
    EXPECT_EQ(S_OK, sound.Stop());
    for (int frame = 0; frame < 5; ++frame) sound.Update();
    EXPECT_FALSE(sound.IsPlaying()) << "a stop ends the repeats too";
}

TEST_F(SoundDeviceTest, ABufferHoldsItsSoundsSamplesFromFirstToLast)
{
    TestSupport::ScratchFolder folder("fill");
    // More than two of the fill's blocks, and a last one that is not whole.
    const uint32_t frames = 120000;
    const std::string wave = SineWave(1, 22050, frames, 300.0);
    const std::string samples = wave.substr(wave.size() - frames * 2);
    ASSERT_TRUE(folder.Write("fill.wav", wave));
    SoundObject sound;
    ASSERT_EQ(S_OK, sound.Create(0, folder.File("fill.wav").c_str(), SoundObject::kWave, false, false));
    IDirectSoundBuffer* buffer = sound.GetBuffer();
    ASSERT_NE(nullptr, buffer);
    void* region = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(DS_OK, buffer->Lock(0, 0, &region, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER));
    const std::string held(static_cast<const char*>(region), bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    EXPECT_EQ(samples.size(), held.size());
    EXPECT_TRUE(held == samples) << "every block lands where it belongs";
}
