// The sound card's file sink with two streams: a second opening of the card while a stream plays (here winmm's, as a
// song's own player or a program ending opens it) keeps what the first stream played, and the sink's reads follow
// the newest stream.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "WaveBytes.h"

#include <mmsystem.h>

#include <cstring>
#include <string>
#include <vector>

using namespace SoundTestData;

namespace {

const uint32_t kRate = 44100;

// A looping buffer of a half-scale 440 Hz tone on both channels, playing; nullptr when it could not be made.
IDirectSoundBuffer* PlayLoopingTone()
{
    const std::string frames = SineFrames(2, kRate, kRate, 440.0, 440.0, 0.5);
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = DWORD(frames.size());
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(GetDirectSound()->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
    void* bytes = nullptr;
    DWORD size = 0;
    if (SUCCEEDED(buffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        memcpy(bytes, frames.data(), size);
        buffer->Unlock(bytes, size, nullptr, 0);
    }
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    return buffer;
}

// Opens the sound card a second time through winmm and plays a fifth of a second of silence on it.
bool PlaySilenceThroughWinmm()
{
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
    std::vector<char> silence(kRate * 4 / 5, 0);
    WAVEHDR header = {};
    header.lpData = silence.data();
    header.dwBufferLength = DWORD(silence.size());
    waveOutPrepareHeader(out, &header, sizeof(header));
    waveOutWrite(out, &header, sizeof(header));
    const bool done = WaitUntil([&] { return (header.dwFlags & WHDR_DONE) != 0; }, 10000);
    waveOutReset(out);
    waveOutUnprepareHeader(out, &header, sizeof(header));
    waveOutClose(out);
    return done;
}

double ToneSeconds(const TestSupport::AudioSink::Stream& stream)
{
    return SoundingSeconds(stream.stereo16, stream.rate);
}

} // namespace

TEST_F(SoundDeviceTest, ASecondOpeningOfTheSoundCardKeepsWhatTheFirstStreamPlayed)
{
    using namespace TestSupport::AudioSink;
    IDirectSoundBuffer* tone = PlayLoopingTone();
    ASSERT_NE(nullptr, tone);
    // Half a second of the tone heard first. Waited for by what was heard, not by the bytes written: a mixer late on
    // a loaded machine writes silence for the periods it missed.
    size_t toneStream = 0;
    double heardBefore = 0.0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<TestSupport::AudioSink::Stream> streams = EveryStream();
        if (streams.empty()) return false;
        toneStream = streams.size() - 1;
        heardBefore = ToneSeconds(streams.back());
        return heardBefore > 0.5;
    }, 10000)) << "the tone's stream is the newest; heard " << heardBefore << " s of it";

    ASSERT_TRUE(PlaySilenceThroughWinmm());
    // The tone's stream goes on after the second opening: a half second more of it, all kept.
    EXPECT_TRUE(WaitUntil([&] { return ToneSeconds(EveryStream(toneStream)[0]) > heardBefore + 0.5; }, 10000))
            << "heard before: " << heardBefore << " s; its stream now: " << [&] {
                   const Stream stream = EveryStream(toneStream)[0];
                   return ToneRuns(stream.stereo16, stream.rate);
               }();
    tone->Stop();
    tone->Release();

    const std::vector<Stream> streams = EveryStream(toneStream);
    ASSERT_EQ(2u, streams.size()) << "one stream more for winmm's opening";
    EXPECT_EQ(0.0, ToneSeconds(streams[1])) << "the newest stream is winmm's silence";
    EXPECT_LT(Size(), streams[0].stereo16.size()) << "the reads follow the newest stream";
}
