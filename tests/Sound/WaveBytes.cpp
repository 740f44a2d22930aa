/*
 * Builds WAV files in memory from the inside out and measures 16-bit stereo samples on the way
 * back. Little-endian helpers write the numbers, chunks wrap the bodies with their sizes, and the
 * RIFF header closes over the finished chunks, because each size must be known before it is
 * written. The analysis cuts samples into 10 ms windows, marks each one as tone or silence by its
 * left RMS, and then either counts the marks or joins them into runs.
 */
#include "WaveBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace SoundTestData {

namespace {
// Shifting fixes the byte order whatever the host's is: 0x01020304 becomes 04 03 02 01.
std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Le16(uint16_t v)
{
    return std::string {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
} // namespace

std::string Chunk(const char* id, const std::string& body)
{
    // Exactly four characters are taken, so a shorter identifier needs its trailing space, as in
    // "fmt ".
    std::string out(id, 4);
    // The size leaves out the padding byte: a body of 3 bytes stores 3 but fills 4 after the
    // 8-byte header.
    out += Le32(static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() % 2) out.push_back('\0');
    return out;
}

std::string PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Bytes per frame over all channels: 2 channels of 16 bits give 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    // Format tag 1 is PCM. At 44100 Hz in 16-bit stereo the byte rate is 44100 * 4 = 176400.
    return Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

std::string Riff(const std::string& chunks)
{
    // The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes of
    // "RIFF" and the size itself.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string SineFrames(
        uint16_t channels, uint32_t rate, uint32_t frames, double freqLeft, double freqRight, double amplitude)
{
    std::string out;
    out.reserve(frames * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            const double f = c == 0 ? freqLeft : freqRight;
            // The amplitude is a fraction of full scale and must not exceed 1, or the value leaves
            // the 16-bit range. At 0.5 the peak is 16383.
            const int16_t v
                    = static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * 3.14159265358979323846 * f * i / rate));
            out += Le16(static_cast<uint16_t>(v));
        }
    }
    return out;
}

std::string SineWave(uint16_t channels, uint32_t rate, uint32_t frames, double freqLeft, double freqRight)
{
    return Riff(Chunk("fmt ", PcmFormat(channels, rate, 16))
            + Chunk("data", SineFrames(channels, rate, frames, freqLeft, freqRight, 0.5)));
}

void StereoRms(const std::string& pcm, double* left, double* right)
{
    double sums[2] = {0.0, 0.0};
    // A last frame of fewer than 4 bytes is left out.
    const size_t frames = pcm.size() / 4;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            int16_t v = 0;
            // The copy avoids reading a 16-bit number through a char pointer that may not be
            // aligned for it.
            std::memcpy(&v, pcm.data() + 4 * i + 2 * c, 2);
            sums[c] += static_cast<double>(v) * v;
        }
    }
    *left = frames ? std::sqrt(sums[0] / frames) : 0.0;
    *right = frames ? std::sqrt(sums[1] / frames) : 0.0;
}

namespace {
// Whether each 10 ms window carries the test tone on the left.
std::vector<bool> ToneWindows(const std::string& pcm, unsigned samplesPerSecond)
{
    // At 44100 Hz a window is 441 frames, or 1764 bytes. Below 100 Hz it would be 0, which the
    // loop condition catches because the position would never advance.
    const size_t window = samplesPerSecond / 100 * 4;
    std::vector<bool> tone;
    for (size_t pos = 0; window && pos + window <= pcm.size(); pos += window) {
        double left = 0.0, right = 0.0;
        StereoRms(pcm.substr(pos, window), &left, &right);
        tone.push_back(left > 3000.0);
    }
    return tone;
}
} // namespace

double SoundingSeconds(const std::string& pcm, unsigned samplesPerSecond)
{
    const std::vector<bool> tone = ToneWindows(pcm, samplesPerSecond);
    // Each window stands for a hundredth of a second.
    return static_cast<double>(std::count(tone.begin(), tone.end(), true)) / 100.0;
}

std::string ToneRuns(const std::string& pcm, unsigned samplesPerSecond)
{
    const std::vector<bool> tone = ToneWindows(pcm, samplesPerSecond);
    std::ostringstream runs;
    runs << std::fixed << std::setprecision(2);
    // Each round takes one run of equal windows and moves on by at least one. Two silent windows
    // and a sounding one give "silence 0.02 s, tone 0.01 s".
    for (size_t from = 0; from < tone.size();) {
        size_t to = from;
        while (to < tone.size() && tone[to] == tone[from]) ++to;
        runs << (from ? ", " : "") << (tone[from] ? "tone " : "silence ") << (to - from) / 100.0 << " s";
        from = to;
    }
    return tone.empty() ? "nothing" : runs.str();
}

} // namespace SoundTestData
