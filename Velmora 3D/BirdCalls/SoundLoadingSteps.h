// The loading bar's steps of the woodland's sounds, the ambient bed's and every bird call's, from what the build
// counted in the files themselves (SoundFiles.h); the music streams while it plays and takes none.
#pragma once

#include "BirdCalls/BirdCalls.h"
#include "SoundFiles.h"

namespace SoundLoading {

constexpr bool SameName(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The steps of one embedded file; -1 for a name Resources/Sounds does not hold.
constexpr int StepsOf(const char* name)
{
    for (const SoundFile& file : kSoundFiles)
        if (SameName(file.name, name)) return file.loadingSteps;
    return -1;
}

constexpr int WoodlandSteps()
{
    int steps = StepsOf(kAmbientSoundFile);
    if (steps < 0) return -1;
    for (const BirdCall& call : kBirdCalls)
        for (const char* file : call.files) {
            if (!file) continue;
            if (StepsOf(file) < 0) return -1;
            steps += StepsOf(file);
        }
    return steps;
}

} // namespace SoundLoading

inline constexpr int kSoundLoadingSteps = SoundLoading::WoodlandSteps();
static_assert(kSoundLoadingSteps >= 0, "a sound of the woodland is not in Resources/Sounds");
