// The streaming ring, the Ogg music stream and their threads on Wine's real
// DirectSound: wrap-around, drain detection, seamless loops, and stop/start
// under load that must end with every thread joined.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "WaveBytes.h"

#include "Sound/DirectSoundStream.h"
#include "Sound/OggStream.h"

#include <memory>
#include <thread>

using namespace SoundTestData;

TEST_F(SoundDeviceTest, TheRingWrapsAndRefusesMoreThanIsFree)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(GetDirectSound(), PrimaryBufferFormat()));
    EXPECT_EQ(3u * 176400, ring.GetBufferSize());
    EXPECT_EQ(ring.GetBufferSize(), ring.GetAvailableSize()) << "an empty ring is free as a whole";
    EXPECT_EQ(2, ring.GetFormat().nChannels);

    TestSupport::LogCapture log;
    const std::string tooMuch(ring.GetBufferSize() + 4, '\0');
    EXPECT_FALSE(ring.AddSoundData(reinterpret_cast<const BYTE*>(tooMuch.data()), static_cast<DWORD>(tooMuch.size())));
    EXPECT_TRUE(log.Contains("DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize"));

    const std::string block(400000, '\x01');
    ASSERT_TRUE(ring.AddSoundData(reinterpret_cast<const BYTE*>(block.data()), 400000));
    EXPECT_EQ(ring.GetBufferSize() - 400000, ring.GetAvailableSize());
    ASSERT_TRUE(ring.AddSilence());
    EXPECT_EQ(ring.GetBufferSize() - 400000 - 17640, ring.GetAvailableSize());
    EXPECT_FALSE(ring.Stop()) << "a ring that never played does not stop";
}

TEST_F(SoundDeviceTest, TheWatchdogStopsTheRingOnceEverythingWasPlayed)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(GetDirectSound(), PrimaryBufferFormat()));
    const std::string pcm = SineFrames(2, 44100, 8820, 500.0, 500.0, 0.4);
    ASSERT_TRUE(ring.AddSoundData(reinterpret_cast<const BYTE*>(pcm.data()), static_cast<DWORD>(pcm.size())));
    ASSERT_TRUE(ring.Play());
    EXPECT_TRUE(ring.IsPlaying());
    EXPECT_TRUE(WaitUntil([&] { return !ring.IsPlaying(); }, 3000));
    EXPECT_TRUE(ring.NeedsRestart());
    EXPECT_EQ(ring.GetBufferSize(), ring.GetAvailableSize()) << "a stop empties the ring";
}

TEST_F(SoundDeviceTest, AnOggTrackPlaysOnceAndEnds)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "TONE.OGG"));
    EXPECT_NEAR(1.0f, stream.GetDuration(), 0.01f);
    EXPECT_TRUE(stream.SetVolume(100));
    const size_t start = TestSupport::AudioSink::Size();
    ASSERT_TRUE(stream.Play(false));
    EXPECT_TRUE(stream.IsPlaying());
    const DWORD began = GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return !stream.IsPlaying(); }, 8000));
    EXPECT_GE(GetTickCount() - began, 900u) << "the track lasts a second";
    EXPECT_EQ(COggStream::kStopped, stream.GetState());

    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    const std::string heard = TestSupport::AudioSink::ToStereo16(
            TestSupport::AudioSink::Read(start, TestSupport::AudioSink::Size() - start));
    // The loudest half second: both channels of the tone at half scale.
    double bestLeft = 0.0, bestRight = 0.0;
    for (size_t pos = 0; pos + 22050 * 4 <= heard.size(); pos += 4410 * 4) {
        double left = 0.0, right = 0.0;
        StereoRms(heard.substr(pos, 22050 * 4), &left, &right);
        if (left > bestLeft) bestLeft = left, bestRight = right;
    }
    EXPECT_GT(bestLeft, 6000.0) << "format tag " << format.wFormatTag << ", bits " << format.wBitsPerSample;
    EXPECT_GT(bestRight, 6000.0);
}

TEST_F(SoundDeviceTest, ALoopingOggTrackRunsOnWithoutAGap)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(7, nullptr));
    ASSERT_TRUE(stream.Play(true));
    const size_t start = TestSupport::AudioSink::Size();
    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    ASSERT_TRUE(TestSupport::AudioSink::WaitForSize(start + format.nAvgBytesPerSec * 5 / 2, 10000));
    EXPECT_TRUE(stream.IsPlaying()) << "past the end of the one-second track";
    const std::string heard
            = TestSupport::AudioSink::ToStereo16(TestSupport::AudioSink::Read(start, format.nAvgBytesPerSec * 5 / 2));
    // From 0.3 s on, every 20 ms window carries the tone.
    for (size_t pos = 13230 * 4; pos + 882 * 4 <= heard.size(); pos += 882 * 4) {
        double left = 0.0, right = 0.0;
        StereoRms(heard.substr(pos, 882 * 4), &left, &right);
        ASSERT_GT(left, 3000.0) << "gap at " << pos / 4 / 44100.0 << " s";
    }
    EXPECT_TRUE(stream.Stop());
    EXPECT_FALSE(stream.IsPlaying());
}

TEST_F(SoundDeviceTest, StopAndStartUnderLoadNeverHangs)
{
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<COggStream> stream(new COggStream);
        ASSERT_TRUE(stream->Init());
        ASSERT_TRUE(stream->Open(0, "TONE.OGG"));
        bool done = false;
        std::thread reader([&] {
            while (!done) {
                stream->GetPosition();
                stream->IsPlaying();
                stream->GetVolume();
            }
        });
        for (int i = 0; i < 150; ++i) {
            stream->Play(i % 2 == 0);
            if (i % 3 == 0) {
                stream->Pause();
                stream->Resume();
            }
            if (i % 5 == 0) Sleep(1);
            stream->Stop();
        }
        stream->Play(true);
        done = true;
        reader.join();
        // Deleting a playing stream joins its decoder and watchdog threads.
        stream.reset();
    }
}

TEST(OggStream, WithoutADeviceTheTrackDoesNotOpen)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    EXPECT_FALSE(stream.Open(0, "TONE.OGG"));
    EXPECT_FALSE(stream.Play(false));
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_FALSE(stream.SetVolume(50));
}
