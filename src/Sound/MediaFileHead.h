// Whether a file's first bytes open a container DirectShow plays: a playlist entry that is no media file (a text
// list, a disk image renamed .mp3) is refused on its first bytes, since a filter graph asked to render it may read
// all of it, gigabytes, in search of a stream.
#pragma once

#include <cstddef>

// How many of a file's first bytes the test needs.
constexpr size_t kMediaHeadBytes = 16;

// The music formats the playlist offers (MP3 with or without its ID3 tag, AAC, M4A, WMA, Ogg, FLAC, WAV, MIDI) and
// the containers DirectShow itself reads (AVI, ASF, MPEG, AIFF, AU), by their signatures.
bool IsMediaFileHead(const unsigned char* bytes, size_t count);
