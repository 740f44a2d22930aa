// The soak's leak rule: growth per 1,000 frames over enough judged frames.
#include "WorkingSetRule.h"

// Turns a growth rate into a verdict, frame count checked first, and a verdict into its report
// word.
WorkingSetVerdict JudgeWorkingSet(double kbPer1000Frames, size_t judgedFrames)
{
    if (judgedFrames < kLeastJudgedFrames) return WorkingSetVerdict::NotJudged;
    // Exactly 16.0 still meets the limit, as does a shrinking set; NaN does not.
    return kbPer1000Frames <= kMostWorkingSetKbPer1000Frames ? WorkingSetVerdict::Met : WorkingSetVerdict::NotMet;
}

const char* WorkingSetVerdictWord(WorkingSetVerdict verdict)
{
    switch (verdict) {
    case WorkingSetVerdict::Met: return "met";
    case WorkingSetVerdict::NotMet: return "not-met";
    // Shares the final return with values outside the enum.
    case WorkingSetVerdict::NotJudged: break;
    }
    return "not-judged";
}
