// Values files made to hurt: names deep enough to exhaust the stack or make
// every walk of the tree slow, and files far bigger than ours.

#include "TuningTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the parts with dots: 3 gives "a.a.a". Both 0 and 1 give "a".
std::string DeepName(std::size_t parts)
{
    std::string name = "a";
    for (std::size_t i = 1; i < parts; ++i) name += ".a";
    return name;
}

bool Logged(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

TEST(HostileValues, NamesOfTooManyPartsAreRefusedWithALogLineAndTheRestLoads)
{
    // The limit comes from the shared constant, but the expected log text below spells out 32, so
    // a change of the constant has to reach both.
    const std::size_t limit = kMaxTuningNameParts;
    const struct {
        const char* what;
        std::size_t parts;
        bool taken;
    } cases[] = {
            {"at the limit", limit, true},
            {"one part more", limit + 1, false},
            {"thirty thousand parts", 30000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TuningControl control;
        TestSupport::LogCapture log;
        // The deep name stands once as a value line and once as a % line, which opens a node.
        // Refusing it makes the load return false, yet After, on the last line, must still arrive.
        const bool loaded = TuningTest::LoadText(
                control, "Before 1\n" + DeepName(c.parts) + " 2\n%" + DeepName(c.parts) + "\nAfter 3\n");
        EXPECT_EQ(loaded, c.taken);
        EXPECT_EQ(Logged(log.Lines(), "more than 32 parts"), !c.taken);
        EXPECT_EQ(*control.GetValuePtr("After"), 3.0f);
        control.SetAllOpen(true);
        const int lines = control.GetRoot().GetLineCount();
        // Root, Before and After make 3 lines. A name of 32 parts adds 31 branches and a leaf, so
        // 35; a refused name must leave no half-built branches behind.
        EXPECT_EQ(lines, c.taken ? 3 + static_cast<int>(c.parts) : 3);
        // One step past the last line, so the cursor has to walk the whole open tree before it is
        // held at the end.
        control.MoveCursor(lines);
        EXPECT_EQ(TuningTest::WriteTree(control.GetRoot()).find(".a.a") != std::string::npos, c.taken);
    }
}

TEST(HostileValues, AFileOfManyDamagedLinesLogsEachKindOfFaultOnceAndItsCount)
{
    std::string text = "Before 1\n";
    // Even steps write "Twice 1", odd ones "(", 10000 of each. The first Twice is valid, which
    // leaves 9999 duplicates against 10000 broken lines.
    for (int i = 0; i < 20000; ++i) text += i % 2 ? "(\n" : "Twice 1\n";
    TuningControl control;
    TestSupport::LogCapture log;
    EXPECT_FALSE(TuningTest::LoadText(control, text + "After 2\n"));
    const std::vector<std::string> lines = log.Lines();
    // Each of the two kinds gets one full message and one count. With the first of each told in
    // full, 9999 broken lines and 9998 duplicates remain to be counted.
    ASSERT_EQ(lines.size(), 4u) << log.Messages();
    EXPECT_EQ(lines[0], "ошибка описания параметра в строке 3 '('");
    EXPECT_EQ(lines[1], "ошибка файла настроек: неуникальное имя параметра ...Twice");
    EXPECT_NE(lines[2].find("9999 more messages about tuning values "), std::string::npos);
    // The sample replaces the changing parts with "...", so messages that differ just in line
    // number or quoted text count as one kind. The duplicate message already has three dots before
    // the name, hence six below.
    EXPECT_NE(lines[2].find("load.txt not logged, like: ошибка описания параметра в строке ... '...'"),
            std::string::npos);
    EXPECT_NE(lines[3].find("load.txt not logged, like: ошибка файла настроек: неуникальное имя параметра ......"),
            std::string::npos);
    EXPECT_EQ(lines[3].find("9998 more messages about tuning values "), 0u);
    EXPECT_EQ(*control.GetValuePtr("After"), 2.0f);

    // The next file is told of in full again.
    TestSupport::LogCapture next;
    TuningTest::LoadText(control, "(\n");
    // A single fault leaves nothing to count, so no summary line follows it.
    EXPECT_EQ(next.Lines().size(), 1u);
}

TEST(HostileValues, AFileBiggerThanAMegabyteIsRefused)
{
    TuningTest::ScratchFile file("huge-values.txt");
    std::string text;
    // Stops at the first size above 1048576 bytes. Every line is valid by itself, so size is the
    // one reason to refuse the file.
    for (int i = 0; text.size() <= (1u << 20); ++i) text += "Value" + std::to_string(i) + " 1\n";
    file.Write(text);
    TuningControl control;
    TestSupport::LogCapture log;
    EXPECT_FALSE(control.Load(file.Path(), 2));
    EXPECT_TRUE(Logged(log.Lines(), "refused: it is bigger than 1048576 bytes"));
    // Value0 is the first line, so its absence shows that the refusal comes before any line is
    // taken.
    EXPECT_FALSE(control.Exists("Value0"));
}

} // namespace
