// The woodland's bird calls: each sounds now and then from the scene's bird markers through a scheduler of its own,
// with its sound files and the tuning values of its name (BirdCallsValues.h). Adding a call is one row (its values go
// into VALUES.TXT, its files into Resources/Sounds, which the build embeds and counts for the loading bar).
#pragma once

#include <iterator>

struct BirdCall {
    // The name its "Sounds." tuning values go by: MinDistance, MinTime, MaxTime, NumSimultaneousSounds, and
    // MaxLoopRange for a call that repeats.
    const char* name;
    // Its sounds, which the scheduler takes by least use; the unused places stay null.
    const char* files[3];
    // Whether one call sounds 1 to MaxLoopRange times in a row, or once.
    bool repeats;
};

inline constexpr BirdCall kBirdCalls[] = {
        {"Woodpecker", {"woodpecker01.ogg", "woodpecker02.ogg"}, false},
        {"Cuckoo", {"cuckoo01.ogg"}, true},
};
inline constexpr size_t kBirdCallCount = std::size(kBirdCalls);

// The looping ambient bed the calls sound over.
inline constexpr char kAmbientSoundFile[] = "ambient01.ogg";

// The scene's markers every call sounds from.
inline constexpr char kBirdMarkerPattern[] = "Dummy_birdsound[0-9]{2}";
