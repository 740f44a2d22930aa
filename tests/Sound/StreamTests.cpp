// The streaming ring, the Ogg music stream and their threads on Wine's real
// DirectSound: wrap-around, drain detection, seamless loops, and stop/start
// under load that must end with every thread joined.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "WaveBytes.h"

#include "Sound/DirectSoundStream.h"
#include "Sound/OggStream.h"
#include "Sound/SoundDeviceRest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace SoundTestData;

TEST_F(SoundDeviceTest, TheRingWrapsAndRefusesMoreThanIsFree)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(PrimaryBufferFormat()));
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
    EXPECT_EQ(ring.GetBufferSize() - 400000 - 17640, ring.GetAvailableSize()) << "nor does its stop forget anything";
    // Its producer, stopped before it started the ring, makes it forget what was written.
    EXPECT_TRUE(ring.ForgetWritten());
    EXPECT_EQ(ring.GetBufferSize(), ring.GetAvailableSize());
    ASSERT_TRUE(ring.AddSoundData(reinterpret_cast<const BYTE*>(block.data()), 400000));
    ASSERT_TRUE(ring.Play());
    EXPECT_FALSE(ring.ForgetWritten()) << "a playing ring forgets by its stop";
    EXPECT_TRUE(ring.Stop());
    EXPECT_EQ(ring.GetBufferSize(), ring.GetAvailableSize());
}

TEST_F(SoundDeviceTest, TheWatchdogStopsTheRingOnceEverythingWasPlayed)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(PrimaryBufferFormat()));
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
    ASSERT_TRUE(WaitUntil([&] { return !stream.IsPlaying(); }, 8000)) << "waited for the track to end";
    EXPECT_EQ(COggStream::kStopped, stream.GetState());
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000)) << "waited for the sound card's file sink";
    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    ASSERT_TRUE(TestSupport::AudioSink::WaitForSize(TestSupport::AudioSink::Size() + format.nAvgBytesPerSec / 4, 10000))
            << "waited for a quarter of a second more at the sound card";

    const std::string heard = TestSupport::AudioSink::ToStereo16(
            TestSupport::AudioSink::Read(start, TestSupport::AudioSink::Size() - start));
    // The sink takes sound faster than real time: what was heard, not the clock, says how long the track lasted.
    const double sounding = SoundingSeconds(heard, format.nSamplesPerSec);
    EXPECT_GE(sounding, 0.95) << "seconds of the one-second track heard";
    EXPECT_LE(sounding, 1.05) << "seconds of the one-second track heard: more is a replay";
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
    // The sink opens with the device: before, its format is zeros and the stretch below would hold nothing.
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000)) << "waited for the sound card's file sink";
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

TEST_F(SoundDeviceTest, APausedTrackGoesOnWhereItStopped)
{
    for (const bool rests : {false, true}) {
        SCOPED_TRACE(rests ? "the device rested while paused" : "the device open while paused");
        ExpectPausedTrackGoesOnWhereItStopped(rests);
        if (HasFatalFailure()) return;
    }
}

void SoundDeviceTest::ExpectPausedTrackGoesOnWhereItStopped(bool rests)
{
    // Six seconds, twice the ring: paused once the decoder is three seconds in, ahead of what is heard, all six are
    // heard once, the pause silent. A decoder starved on a busy machine leaves the sound card silent a while (a gap in
    // the tone, which the ring's watchdog waits out): the track is heard up to its end, not up to the first silence.
    using namespace TestSupport;
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "SIX.OGG"));
    EXPECT_NEAR(6.0f, stream.GetDuration(), 0.01f);
    EXPECT_TRUE(stream.SetVolume(100));
    const size_t start = AudioSink::Size();
    ASSERT_TRUE(stream.Play(false));
    ASSERT_TRUE(AudioSink::WaitUntilReady(10000));
    const WAVEFORMATEX format = AudioSink::Format();
    ASSERT_GT(format.nSamplesPerSec, 0u);
    const size_t second = format.nAvgBytesPerSec;
    ASSERT_TRUE(AudioSink::WaitForSize(start + second * 3 / 2, 10000));
    ASSERT_TRUE(WaitUntil([&] { return stream.GetPosition() > 3.0f; }, 10000))
            << "waited for the decoder to be three seconds into the track; it is at " << stream.GetPosition() << " s";
    ASSERT_EQ(COggStream::kPlaying, stream.GetState()) << "the track is still being decoded when it is paused";
    ASSERT_TRUE(stream.Pause());
    const size_t paused = AudioSink::Size();
    ASSERT_TRUE(AudioSink::WaitForSize(paused + second, 10000)) << "the sound card goes on, silent";
    // The sink is a file that ALSA writes anew each time a device opens it: with the device rested, what was heard
    // is the old file's part up to here and then the new file from its start.
    std::string heard;
    size_t from = start;
    if (rests) {
        heard = AudioSink::ToStereo16(AudioSink::Read(start, AudioSink::Size() - start));
        RestSoundDevice();
        ASSERT_EQ(nullptr, GetDirectSound());
        ASSERT_EQ(S_OK, WakeSoundDevice());
        from = 0;
    }
    ASSERT_TRUE(stream.Resume());
    ASSERT_TRUE(WaitUntil([&] { return !stream.IsPlaying(); }, 60000))
            << "waited for the track to end after the resume; the decoder is at " << stream.GetPosition() << " s";
    ASSERT_TRUE(AudioSink::WaitUntilReady(10000));
    ASSERT_TRUE(AudioSink::WaitForSize(AudioSink::Size() + second / 2, 10000))
            << "half a second more at the sound card, past the track's last samples";
    heard += AudioSink::ToStereo16(AudioSink::Read(from, AudioSink::Size() - from));

    const std::string runs = ToneRuns(heard, format.nSamplesPerSec);
    // What the sound card took in the pause's second, from half a second on (what was mixed before the pause plays
    // out first), carries no tone.
    const size_t pauseFrom = (paused - start + second / 2) / format.nBlockAlign * 4;
    const size_t pauseTo = (paused - start + second) / format.nBlockAlign * 4;
    ASSERT_LE(pauseTo, heard.size());
    EXPECT_EQ(0.0, SoundingSeconds(heard.substr(pauseFrom, pauseTo - pauseFrom), format.nSamplesPerSec))
            << "seconds of tone while paused; heard: " << runs;
    const double skipped = 6.0 - SoundingSeconds(heard, format.nSamplesPerSec);
    EXPECT_LE(skipped, 0.05) << "seconds of the track never heard; heard: " << runs;
    EXPECT_GE(skipped, -0.1) << "seconds of the track heard twice; heard: " << runs;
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

TEST_F(SoundDeviceTest, TheRingMutesAndKeepsItsVolumeAboveFullLoudnessAtFull)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(PrimaryBufferFormat()));
    TestSupport::LogCapture log;
    EXPECT_TRUE(ring.SetVolume(150)) << "a setting above 100 is full loudness, not a refused attenuation";
    EXPECT_EQ(100u, ring.GetVolume());
    ASSERT_TRUE(ring.SetVolume(50));
    ring.ToggleMute();
    EXPECT_EQ(0u, ring.GetVolume()) << "muted: silent";
    EXPECT_TRUE(ring.SetVolume(20)) << "while muted only the saved volume changes";
    EXPECT_EQ(0u, ring.GetVolume());
    ring.ToggleMute();
    EXPECT_EQ(20u, ring.GetVolume());
    EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
}

TEST_F(SoundDeviceTest, TheWatchdogCountsPastFourGigabytes)
{
    DirectSoundStream ring;
    ASSERT_TRUE(ring.Create(PrimaryBufferFormat()));
    const std::string pcm = SineFrames(2, 44100, 22050, 500.0, 500.0, 0.4);
    ASSERT_TRUE(ring.AddSoundData(reinterpret_cast<const BYTE*>(pcm.data()), static_cast<DWORD>(pcm.size())));
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000)) << "waited for the sound card's file sink";
    const size_t start = TestSupport::AudioSink::Size();
    ASSERT_TRUE(ring.Play());
    // Seven hours of a looping 44.1 kHz stereo track fed in step: about 4.4 GB written, past 32 bits.
    const unsigned long long sevenHours = 7ull * 3600 * 1000;
    ring.PretendPlayed(sevenHours, sevenHours * 176400 / 1000);
    ASSERT_TRUE(ring.AddSoundData(reinterpret_cast<const BYTE*>(pcm.data()), static_cast<DWORD>(pcm.size())));
    EXPECT_TRUE(WaitUntil([&] { return !ring.IsPlaying(); }, 8000)) << "waited for the end of the data to be noticed";
    EXPECT_TRUE(ring.NeedsRestart());
    // Measured at the sound card, which takes sound faster than real time: the clock would say nothing.
    const double played
            = static_cast<double>(TestSupport::AudioSink::Size() - start) / TestSupport::AudioSink::Format().nAvgBytesPerSec;
    EXPECT_GE(played, 0.7) << "seconds the sound card took before the ring stopped with a second of sound to play";
}

TEST_F(SoundDeviceTest, ALowRateOggTrackFillsItsSmallRingAndEnds)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "LOW.OGG"));
    // 11,025 Hz mono: a ring of 66,150 bytes, below the usual 80 KiB refill margin.
    ASSERT_EQ(66150u, stream.GetRing()->GetBufferSize());
    EXPECT_EQ(16536u, stream.GetChunkBytes()) << "a quarter of the ring, whole frames";
    EXPECT_EQ(33075u, stream.GetRefillThreshold());
    EXPECT_TRUE(stream.SetVolume(100));
    const size_t start = TestSupport::AudioSink::Size();
    ASSERT_TRUE(stream.Play(false));
    ASSERT_TRUE(WaitUntil([&] { return !stream.IsPlaying(); }, 8000)) << "waited for the track to end";
    ASSERT_TRUE(TestSupport::AudioSink::WaitForSize(
            TestSupport::AudioSink::Size() + TestSupport::AudioSink::Format().nAvgBytesPerSec / 4, 10000))
            << "waited for a quarter of a second more at the sound card";

    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    const std::string heard = TestSupport::AudioSink::ToStereo16(
            TestSupport::AudioSink::Read(start, TestSupport::AudioSink::Size() - start));
    // Past the first two chunks the start gave: the tone lasts its whole second and a half.
    const size_t window = format.nSamplesPerSec / 20;
    size_t loud = 0;
    for (size_t pos = 0; window && (pos + window) * 4 <= heard.size(); pos += window) {
        double left = 0.0, right = 0.0;
        StereoRms(heard.substr(pos * 4, window * 4), &left, &right);
        if (left > 3000.0) ++loud;
    }
    EXPECT_GE(loud, 26u) << "twentieths of a second of tone, of 30 (sink format tag " << format.wFormatTag << ")";
    EXPECT_LE(loud, 31u) << "twentieths of a second of tone, of 30: more is a replay";
}

TEST_F(SoundDeviceTest, AStopLeavesNothingOfTheTrackInTheRing)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "TONE.OGG"));
    DirectSoundStream* ring = stream.GetRing();
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(stream.Play(round % 2 == 0));
        // Let the decoder get to its fill loop now and then; on the odd rounds stop as soon as its first chunk is in
        // the ring, which the decoder starts only once a second one waits.
        if (round % 10 == 0) WaitUntil([&] { return ring->GetAvailableSize() <= stream.GetRefillThreshold(); }, 500);
        if (round % 2 == 1)
            for (const DWORD start = GetTickCount();
                    ring->GetAvailableSize() == ring->GetBufferSize() && GetTickCount() - start < 500;)
                std::this_thread::yield();
        ASSERT_TRUE(stream.Stop());
        // A decoder that looked at the state before the stop must not write a chunk after it.
        EXPECT_FALSE(WaitUntil([&] { return ring->GetAvailableSize() != ring->GetBufferSize(); }, 20))
                << "round " << round;
    }
}

TEST_F(SoundDeviceTest, ALoopingOggTrackOutlivesDrainsOfItsRing)
{
    COggStream stream;
    ASSERT_TRUE(stream.Init());
    ASSERT_TRUE(stream.Open(0, "TONE.OGG"));
    ASSERT_TRUE(stream.Play(true));
    DirectSoundStream* ring = stream.GetRing();
    // Each round drains the ring at once (as a decoder that fell behind would), wherever the
    // reader stands in its one-second track, the end included: the decoder refills and restarts it.
    for (int round = 0; round < 12; ++round) {
        ring->PretendPlayed(60000, 0);
        // The watchdog looks every 50 ms; the decoder every 10 ms.
        WaitUntil([] { return false; }, 60 + 37 * (round % 5));
        ASSERT_TRUE(WaitUntil([&] { return ring->IsPlaying(); }, 2000)) << "round " << round;
        EXPECT_TRUE(stream.IsPlaying()) << "round " << round;
    }
    EXPECT_TRUE(stream.Stop());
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

TEST(OggStream, ATrackThatDoesNotOpenLogsOnlyItsOwnFailure)
{
    // Its teardown used to rewind the reader that never opened and log "m_pOggStream->Reset FAILED".
    const std::string notOgg(4096, 'x');
    for (int source = 0; source < 2; ++source) {
        SCOPED_TRACE(source == 0 ? "missing file" : "memory that is no Ogg");
        TestSupport::LogCapture log;
        {
            COggStream stream;
            ASSERT_TRUE(stream.Init());
            EXPECT_FALSE(source == 0 ? stream.Open(0, "no such track.ogg") : stream.OpenMemory(notOgg.data(), notOgg.size()));
            EXPECT_FALSE(stream.Play(false));
            EXPECT_FALSE(stream.Stop() && stream.IsPlaying());
            EXPECT_EQ(stream.GetDuration(), 0.0f);
        }
        EXPECT_TRUE(log.Contains("m_pOggStream->Open FAILED")) << log.Messages();
        EXPECT_FALSE(log.Contains("Reset FAILED")) << log.Messages();
    }
}
