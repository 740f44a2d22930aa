#pragma once

// RIFF/WAVE files built in memory for the reader tests, and a small PCM
// analysis of what the sound card sink received.

#include <cstdint>
#include <string>
#include <vector>

namespace SoundTestData {

// One RIFF chunk: identifier, little-endian size, body (padded to even length).
std::string Chunk(const char* id, const std::string& body);
// A "fmt " body of a PCM format.
std::string PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);
// A complete RIFF/WAVE file of the given chunks.
std::string Riff(const std::string& chunks);
// 16-bit PCM sine frames (left at freqLeft, right at freqRight; mono takes freqLeft).
std::string SineFrames(
        uint16_t channels, uint32_t rate, uint32_t frames, double freqLeft, double freqRight, double amplitude);
// A whole 16-bit PCM WAV file of a sine.
std::string SineWave(uint16_t channels, uint32_t rate, uint32_t frames, double freqLeft, double freqRight = 0.0);
// The RMS of each channel of interleaved 16-bit stereo samples.
void StereoRms(const std::string& pcm, double* left, double* right);
// The seconds of 16-bit stereo samples at that rate whose 10 ms windows carry the test tones on the left (RMS over
// 3,000: half scale is 11,585): how long a track was heard, replays included.
double SoundingSeconds(const std::string& pcm, unsigned samplesPerSecond);
// What was heard, for a failure's message: the runs of tone and silence of those windows in order, with their seconds
// ("silence 0.21 s, tone 1.30 s, silence 1.02 s, ...").
std::string ToneRuns(const std::string& pcm, unsigned samplesPerSecond);

} // namespace SoundTestData
