/*
 * Faults are sent through the static CLogMessageBudget::Log, and the captured lines are compared
 * whole and in order. While a budget object is alive, the first message of a kind is logged in
 * full and later ones are only counted; the counts come out when the budget's scope ends. A kind
 * is the format text, not the formatted result. The capture therefore has to be created before the
 * budget and outlive it, or the closing counts would be missed.
 */
#include "Utils/LogMessageBudget.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Three kinds of fault a reader meets, as its call sites log them.
void Truncated(int record)
{
    CLogMessageBudget::Log("Record %d: truncated\n", record);
}
void Unnamed(int record)
{
    CLogMessageBudget::Log("Record %d has no name, skipped\n", record);
}
// The one kind here with a string argument: its closing count shows "..." for the text as well as
// for both numbers, so no argument's value survives in it.
void TooDeep(int record, int depth)
{
    CLogMessageBudget::Log("Record %d sits %d levels deep: %s\n", record, depth, "placed under the root");
}
// The same message text in another array, as a second call site or another translation unit holds it.
const char TruncatedCopy[] = "Record %d: truncated\n";

struct FaultCase {
    const char* what;
    // Faults of each kind, met interleaved: truncated, unnamed, too deep.
    int truncated;
    int unnamed;
    int deep;
    // Lines in order: first messages as they were met, then one count for each kind that repeated,
    // in the order the kinds first appeared.
    std::vector<std::string> expected;
};
} // namespace

TEST(LogMessageBudget, EachKindOfFaultIsLoggedOnceAndRepeatsAreCountedWhenTheFileIsDone)
{
    // Each count is the faults of a kind less the one logged: 4000 truncated give 3999 more, 3999
    // unnamed give 3998, 2001 too deep give 2000. A kind met once gets no count line.
    const FaultCase cases[] = {
            {"a single fault", 1, 0, 0, {"Record 0: truncated"}},
            {"one fault of each kind", 1, 1, 1,
                    {"Record 0: truncated", "Record 0 has no name, skipped",
                            "Record 0 sits 100 levels deep: placed under the root"}},
            {"three kinds, 10,000 faults", 4000, 3999, 2001,
                    {"Record 0: truncated", "Record 0 has no name, skipped",
                            "Record 0 sits 100 levels deep: placed under the root",
                            "3999 more messages about scene file hostile.SSS not logged, like: Record ...: truncated",
                            "3998 more messages about scene file hostile.SSS not logged, like: Record ... has no name, "
                            "skipped",
                            "2000 more messages about scene file hostile.SSS not logged, like: Record ... sits ... "
                            "levels deep: ..."}},
            {"one kind repeated once, another met once", 2, 1, 0,
                    {"Record 0: truncated", "Record 0 has no name, skipped",
                            "1 more message about scene file hostile.SSS not logged, like: Record ...: truncated"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::LogCapture log;
        {
            const CLogMessageBudget budget("scene file hostile.SSS");
            // Runs to the largest of the three counts, so kinds alternate while they last and each
            // kind's first message names record 0.
            for (int i = 0; i < c.truncated || i < c.unnamed || i < c.deep; ++i) {
                if (i < c.truncated) Truncated(i);
                if (i < c.unnamed) Unnamed(i);
                if (i < c.deep) TooDeep(i, 100 + i);
            }
        }
        EXPECT_EQ(log.Lines(), c.expected);
    }
}

TEST(LogMessageBudget, AKindIsItsTextWhereverTheTextLies)
{
    TestSupport::LogCapture log;
    {
        const CLogMessageBudget budget("\"Leaves.txt\"");
        Truncated(1);
        // Same text at another address: it must count as a repeat of record 1, which a comparison
        // of pointers would miss.
        CLogMessageBudget::Log(TruncatedCopy, 2);
        // A conversion's own text is no part of the kind, and "%%" is a percent sign.
        CLogMessageBudget::Log("Record %d: %.1f%% of it read\n", 3, 50.0);
        CLogMessageBudget::Log("Record %d: %.1f%% of it read\n", 4, 75.0);
    }
    EXPECT_EQ(log.Lines(),
            (std::vector<std::string> {"Record 1: truncated", "Record 3: 50.0% of it read",
                    "1 more message about \"Leaves.txt\" not logged, like: Record ...: truncated",
                    "1 more message about \"Leaves.txt\" not logged, like: Record ...: ...% of it read"}));
}

TEST(LogMessageBudget, TheInnermostBudgetCountsAndNoneOpenLogsEverything)
{
    TestSupport::LogCapture log;
    Truncated(1);
    Truncated(2);
    {
        const CLogMessageBudget file("scene file outer.SSS");
        Truncated(3);
        {
            const CLogMessageBudget parser("scene file inner.SSS");
            Truncated(4);
            Truncated(5);
        }
        // The outer budget is in force again and still remembers record 3, so this is its one
        // repeat; records 4 and 5 belong to the inner count.
        Truncated(6);
    }
    // The next file is told of in full again.
    {
        const CLogMessageBudget next("scene file next.SSS");
        Truncated(7);
    }
    EXPECT_EQ(log.Lines(),
            (std::vector<std::string> {"Record 1: truncated", "Record 2: truncated", "Record 3: truncated",
                    "Record 4: truncated",
                    "1 more message about scene file inner.SSS not logged, like: Record ...: truncated",
                    "1 more message about scene file outer.SSS not logged, like: Record ...: truncated",
                    "Record 7: truncated"}));
}
