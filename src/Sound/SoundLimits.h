// The caps the sound readers put on a sound or music file: a damaged or hostile file is refused, or its stream
// stopped, with a log line instead of overflowing the buffers' counts or spinning a streaming thread.
#pragma once

#include <cstdint>

// A sound's bytes, in the file (WAV, read through mmio's LONG counts) and decoded (Ogg Vorbis PCM): the size must fit
// the 32-bit counts of the buffers, about three hours of 44.1 kHz stereo.
constexpr int64_t kMaxSoundBytes = 0x7FFFFFFF;
// A music stream whose decoding fails this many times in a row is given up: a damaged page does not heal.
constexpr int kMaxStreamFailures = 10;
