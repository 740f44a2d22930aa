#pragma once

// The sound card's output as a file: ALSA's default device becomes a file
// plugin writing a 16-bit WAV into the test's HOME, so a test can read what
// would have been heard, at its level. Install runs before anything opens the
// sound card.
//
// Each opening of the sound card writes a file of its own (sink.wav, then
// sink.wav.0001, sink.wav.0002, ...): one file for all of them was emptied by
// every later opening while the streams still open went on writing past a hole
// of zeros, so a song's player made while a program ended wiped what its run
// had played. The functions below read the newest stream, the one a new
// opening plays to; EveryStream reads them all.

#include <gtest/gtest.h>

#include <windows.h>
#include <mmreg.h>

#include <cstddef>
#include <string>
#include <vector>

namespace TestSupport {
namespace AudioSink {

// Writes .asoundrc into the harness's HOME (VELMORA_TEST_HOME) and removes the streams of earlier runs; false without
// one.
bool Install();
// True when the sink file exists and carries a WAV header.
bool IsReady();
// Waits until the sound card opened the sink; a failure after the time-out says what was waited for.
::testing::AssertionResult WaitUntilReady(DWORD timeoutMs);
// The format the sound card was opened with (zeros before).
WAVEFORMATEX Format();
// Bytes of sound written so far, in whole frames.
size_t Size();
// The sound bytes from a position on (up to what was written).
std::string Read(size_t from, size_t count);
// Waits until at least that many sound bytes were written; a failure after the time-out says how many came.
::testing::AssertionResult WaitForSize(size_t size, DWORD timeoutMs);
// Converts the sink's samples (16-bit, 32-bit or float) of a stereo stream to 16-bit stereo.
std::string ToStereo16(const std::string& bytes);
// A stream the sound card was opened for: its rate, and its sound converted as ToStereo16 does with its own format.
struct Stream {
    DWORD rate;
    std::string stereo16;
};
// Every stream written since Install, oldest first, from the one with that index on.
std::vector<Stream> EveryStream(size_t from = 0);
// The loudest sample (of 32,767) of the sink's bytes, converted as ToStereo16 does.
int LoudestSample(const std::string& bytes);

} // namespace AudioSink
} // namespace TestSupport
