#pragma once

// The soak's leak rule: the working set's growth per frame, judged only over
// enough frames drawn after the scene has settled. Per frame rather than per
// minute, so that the verdict means the same on the software rasteriser's few
// frames a second as on a real card's sixty.
#include <cstddef>

// At most 16 KB per 1,000 frames: a leak of 64 KB a minute at 60 frames a
// second (17.8 KB per 1,000 frames, 3.75 MB an hour) fails.
const double kMostWorkingSetKbPer1000Frames = 16.0;
// Frames after settling before a trend says anything: over 4,000 frames the
// limit is 64 KB, sixteen pages, so one page more or less at either end moves
// the figure by a sixteenth of it.
const size_t kLeastJudgedFrames = 4000;

enum class WorkingSetVerdict { Met, NotMet, NotJudged };

WorkingSetVerdict JudgeWorkingSet(double kbPer1000Frames, size_t judgedFrames);

// One word for the report: "met", "not-met" or "not-judged".
const char* WorkingSetVerdictWord(WorkingSetVerdict verdict);
