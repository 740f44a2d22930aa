// Ogg Vorbis sounds: opened from memory and decoded to the end, then rewound.

#include "FuzzTarget.h"

#include "Sound/OggSoundRead.h"

namespace TargetOgg {

void Run(const std::string& input)
{
    COggSoundRead reader;
    if (FAILED(reader.OpenMemory(input.data(), input.size()))) return;
    reader.GetRemainingSamples();
    BYTE buffer[16384];
    unsigned read = sizeof(buffer);
    for (int i = 0; i < 4096 && read == sizeof(buffer); ++i)
        if (FAILED(reader.Read(sizeof(buffer), buffer, &read))) break;
    reader.Reset();
}

const Fuzz::Registration Registered({"ogg", Fuzz::Format::Binary, {"Velmora 3D/Resources/Sounds/cuckoo01.ogg"}, Run,
        {"OggS", "\x01vorbis", "\x03vorbis", "\x05vorbis"}, 64 * 1024});

} // namespace TargetOgg
