// A music file's first bytes: the test a playlist entry meets before DirectShow renders it reads no byte past the
// ones it is given, however short.

#include "FuzzTarget.h"

#include "Sound/MediaFileHead.h"

#include <vector>

namespace TargetMediaHead {

void Run(const std::string& input)
{
    // A copy of the input's own length, so that guarded memory ends where the input does.
    const std::vector<unsigned char> bytes(input.begin(), input.end());
    IsMediaFileHead(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

const Fuzz::Registration Registered({"media-head", Fuzz::Format::Binary, {"tests/Sound/Data/tone.ogg"}, Run,
        {"ID3\x04", "\xFF\xFB", "\xFF\xF1", "RIFF", "WAVE", "RMID", "FORM", "AIFF", "ftyp", "MThd", "OggS", "fLaC",
                "\x30\x26\xB2\x75"},
        64});

} // namespace TargetMediaHead
