// WAV sounds: RIFF chunks opened from memory and read to the end, then rewound.

#include "FuzzTarget.h"

#include "Sound/WaveSoundRead.h"

namespace TargetWave {

void Run(const std::string& input)
{
    CWaveSoundRead reader;
    if (FAILED(reader.OpenMemory(input.data(), input.size()))) return;
    BYTE buffer[16384];
    unsigned read = sizeof(buffer);
    for (int i = 0; i < 4096 && read == sizeof(buffer); ++i)
        if (FAILED(reader.Read(sizeof(buffer), buffer, &read))) break;
    reader.Reset();
}

const Fuzz::Registration Registered(
        {"wave", Fuzz::Format::Binary, {}, Run, {"RIFF", "WAVE", "fmt ", "data", "LIST"}, 64 * 1024});

} // namespace TargetWave
