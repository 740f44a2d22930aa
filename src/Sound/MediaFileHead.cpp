#include "Sound/MediaFileHead.h"

#include <cstring>
#include <initializer_list>

namespace {

bool At(const unsigned char* bytes, size_t count, size_t offset, const char* tag)
{
    const size_t length = std::strlen(tag);
    return count >= offset + length && std::memcmp(bytes + offset, tag, length) == 0;
}

// An ID3v2 tag (before MP3, AAC or FLAC): a known version, no unknown flags, a size of four 7-bit bytes.
bool IsId3Tag(const unsigned char* b, size_t count)
{
    if (count < 10 || !At(b, count, 0, "ID3")) return false;
    if (b[3] < 2 || b[3] > 4 || b[4] == 0xFF || (b[5] & 0x0F) != 0) return false;
    return b[6] < 0x80 && b[7] < 0x80 && b[8] < 0x80 && b[9] < 0x80;
}

// The header of an MPEG audio frame (layers I to III) or of an AAC ADTS frame, with no reserved field.
bool IsMpegAudioFrame(const unsigned char* b, size_t count)
{
    if (count < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const unsigned layer = (b[1] >> 1) & 3;
    if (layer == 0) return (b[1] & 0xF0) == 0xF0 && ((b[2] >> 2) & 0x0F) < 13; // ADTS: a known sampling rate
    const unsigned version = (b[1] >> 3) & 3;
    return version != 1 && (b[2] >> 4) != 0x0F && ((b[2] >> 2) & 3) != 3;
}

const unsigned char kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00,
        0x62, 0xCE, 0x6C};
const unsigned char kMpegPack[4] = {0x00, 0x00, 0x01, 0xBA};
const unsigned char kMpegSequence[4] = {0x00, 0x00, 0x01, 0xB3};

bool StartsWith(const unsigned char* bytes, size_t count, const unsigned char* signature, size_t length)
{
    return count >= length && std::memcmp(bytes, signature, length) == 0;
}

} // namespace

bool IsMediaFileHead(const unsigned char* b, size_t count)
{
    if (!b) return false;
    if (IsId3Tag(b, count) || IsMpegAudioFrame(b, count)) return true;
    if (At(b, count, 0, "RIFF"))
        return At(b, count, 8, "WAVE") || At(b, count, 8, "AVI ") || At(b, count, 8, "RMID");
    if (At(b, count, 0, "FORM")) return At(b, count, 8, "AIFF") || At(b, count, 8, "AIFC");
    // ISO media (M4A, MP4) and QuickTime: the type of the first box.
    for (const char* box : {"ftyp", "moov", "mdat", "wide"})
        if (At(b, count, 4, box)) return true;
    for (const char* tag : {"MThd", "OggS", "fLaC", "ADIF", ".snd"})
        if (At(b, count, 0, tag)) return true;
    return StartsWith(b, count, kAsfHeader, sizeof(kAsfHeader)) || StartsWith(b, count, kMpegPack, sizeof(kMpegPack))
            || StartsWith(b, count, kMpegSequence, sizeof(kMpegSequence));
}
