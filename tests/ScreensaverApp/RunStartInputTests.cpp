// What the input between a screensaver run's start and its window means, judged from what was seen: the ticks on a
// clock that wraps, what the start held and when it came up, and where the pointer stands.
#include "D3DApplication/ScreensaverAppInclude/RunStartInput.h"

#include <gtest/gtest.h>

namespace {

using Held = CHeldInputWatch::Outcome;
using Verdict = EarlyInputVerdict;

// A default-constructed outcome has to keep meaning that the start held nothing; the cases that
// use it rest on that default.
Held NothingHeld()
{
    return Held();
}

Held StillHeld()
{
    Held held;
    held.kind = Held::kStillHeld;
    return held;
}

// The tick is that of the last input when the release was seen. Where it equals the input's own
// tick, the release was the last thing that happened; an earlier one means something came after
// it, as with a release at +300 and input at +1200.
Held ReleasedAt(DWORD tick)
{
    Held held;
    held.kind = Held::kReleased;
    held.lastInputAtRelease = tick;
    return held;
}

// Verdicts are compared as words so that a failure reads plainly. A new verdict needs its own case
// here, since two without one would both give "?" and compare equal.
const char* Name(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kNothingToJudge: return "nothing to judge";
    case Verdict::kNoneAfterTheStart: return "none after the start";
    case Verdict::kHeldStillDown: return "held still down";
    case Verdict::kReleaseOfTheHeld: return "the release of the held";
    case Verdict::kPointerMoved: return "the pointer moved";
    case Verdict::kEndsTheRun: return "ends the run";
    }
    return "?";
}

} // namespace

// The rows also fix which finding wins. What the start held counts even inside the 100 ms margin:
// a release at +75 is still the held key's, and input at +50 with the key down is not put down to
// the margin. Once the last input is later than the release, a moved pointer decides between a
// move and the end of the run.
TEST(RunStartInput, EachKindOfEarlyInputIsJudgedAsTheUsersOrNot)
{
    constexpr DWORD kStart = 50000;
    // Distances have to be taken across the wrap: input at tick 1000 is 1200 ms after this start
    // although its number is smaller. The other way round, this tick lies 300 ms before a start at
    // 100.
    constexpr DWORD kNearTheWrap = 0xFFFFFFFFu - 199; // the tick wraps 200 ms after the start
    const struct {
        const char* what;
        DWORD start, lastInput;
        Held held;
        bool pointerMoved;
        Verdict verdict;
    } cases[] = {
            {"a key 1.2 s after the start", kStart, kStart + 1200, NothingHeld(), false, Verdict::kEndsTheRun},
            {"a key just past the start's margin", kStart, kStart + 101, NothingHeld(), false, Verdict::kEndsTheRun},
            {"the click that started the run, within the margin", kStart, kStart + 100, NothingHeld(), false,
                    Verdict::kNoneAfterTheStart},
            {"input at the start", kStart, kStart, NothingHeld(), false, Verdict::kNoneAfterTheStart},
            {"input before the start", kStart, kStart - 3000, NothingHeld(), false, Verdict::kNoneAfterTheStart},
            {"a key after the start, across the tick's wrap", kNearTheWrap, 1000, NothingHeld(), false,
                    Verdict::kEndsTheRun},
            {"input before a start just past the wrap", 100, kNearTheWrap, NothingHeld(), false,
                    Verdict::kNoneAfterTheStart},
            {"a move of the pointer", kStart, kStart + 1200, NothingHeld(), true, Verdict::kPointerMoved},
            {"input while the start's Enter is still down", kStart, kStart + 1200, StillHeld(), false,
                    Verdict::kHeldStillDown},
            {"the release of the start's Enter", kStart, kStart + 1200, ReleasedAt(kStart + 1200), false,
                    Verdict::kReleaseOfTheHeld},
            {"the release of the start's Enter within the start's margin", kStart, kStart + 75, ReleasedAt(kStart + 75),
                    false, Verdict::kReleaseOfTheHeld},
            {"input within the start's margin while its Enter is still down", kStart, kStart + 50, StillHeld(), false,
                    Verdict::kHeldStillDown},
            {"a key after the start's Enter came up", kStart, kStart + 1200, ReleasedAt(kStart + 300), false,
                    Verdict::kEndsTheRun},
            {"a move after the start's Enter came up", kStart, kStart + 1200, ReleasedAt(kStart + 300), true,
                    Verdict::kPointerMoved},
            {"a key after a release across the tick's wrap", kNearTheWrap, 1000, ReleasedAt(kNearTheWrap + 150), false,
                    Verdict::kEndsTheRun},
            {"a release across the tick's wrap", kNearTheWrap, 1000, ReleasedAt(1000), false,
                    Verdict::kReleaseOfTheHeld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EarlyInput input;
        input.runStartTick = c.start;
        input.lastInputTick = c.lastInput;
        input.held = c.held;
        input.pointerMoved = c.pointerMoved;
        EXPECT_STREQ(Name(c.verdict), Name(JudgeEarlyInput(input)));
    }
}

// The run looks once, the watch over what the start held ended first; a start never noted, or a system that can't be
// read, gives nothing to judge.
TEST(RunStartInput, TheStartIsLookedAtOnceWithThePointerWhereItStood)
{
    const POINT where = {300, 200};
    // The reader below succeeds and gives a tick, so nothing to judge can only come from Note
    // never having been called.
    CRunStartInput never;
    EXPECT_STREQ(Name(Verdict::kNothingToJudge), Name(never.TakeLook([](DWORD& tick, POINT& cursor) {
                                                               tick = 5000;
                                                               cursor = {};
                                                               return true;
                                                           }).verdict));

    // The pointer has no tolerance: one pixel in y is enough for a move.
    const struct {
        const char* what;
        bool readable;
        POINT cursor;
        Verdict verdict;
    } cases[] = {
            {"the pointer where it stood", true, where, Verdict::kEndsTheRun},
            {"the pointer a pixel away", true, POINT {where.x, where.y + 1}, Verdict::kPointerMoved},
            {"a system that can't be read", false, where, Verdict::kNothingToJudge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRunStartInput start;
        // Noted at 1000 and read at 2500 makes 1500 ms, well past the 100 ms margin, so with the
        // pointer in place the input ends the run.
        start.Note(1000, where);
        ASSERT_TRUE(start.IsNoted());
        // Both outputs are filled even when the read reports failure, so the unreadable row shows
        // that the return value decides.
        const auto readNow = [&c](DWORD& tick, POINT& cursor) {
            tick = 2500;
            cursor = c.cursor;
            return c.readable;
        };
        const CRunStartInput::Look look = start.TakeLook(readNow);
        EXPECT_STREQ(Name(c.verdict), Name(look.verdict));
        // The elapsed time is checked only after a successful read, as a failed one gives no tick
        // to count to.
        if (c.readable) {
            EXPECT_EQ(1500u, look.sinceStartMs);
        }
        // A look uses up the note even when the read failed, so the second look has nothing to
        // judge in any row.
        EXPECT_FALSE(start.IsNoted());
        EXPECT_STREQ(Name(Verdict::kNothingToJudge), Name(start.TakeLook(readNow).verdict)) << "looked at twice";
    }
}
