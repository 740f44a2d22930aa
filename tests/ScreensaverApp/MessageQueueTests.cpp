// Timed on-screen messages: fading in and out, expiry, drawing with a shadow.
#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "Graphics/CachedText.h"

#include <gtest/gtest.h>

namespace {

// Stands still until a test sets it, so fades can be checked at exact times.
class CSetClock : public CTimer {
public:
    double GetTime() override { return now; }
    double now = 0.0;
};

struct QueueAtTime : ::testing::Test {
    CSetClock clock;
    CMessageQueue queue {&clock};
    CachedText text;
    // Three different channels, so a mixed-up colour order shows.
    const float white[4] = {1.0f, 0.9f, 0.8f, 1.0f};

    // The alpha the message was drawn with at that time; -1 when nothing was drawn.
    float AlphaAt(double time)
    {
        clock.now = time;
        text.Clear();
        queue.Draw(text);
        if (text.GetItems().empty()) return -1.0f;
        // With a shadow drawn, the first item is the shadow and not the coloured text.
        return text.GetItems().front().color[3];
    }
};

} // namespace

TEST_F(QueueAtTime, FadesAMessageInAndOutOverItsLife)
{
    clock.now = 10.0;
    // Lives from 10 to 12. Alpha changes by 4 a second, so 0.1 s after the start and 0.1 s before
    // the end both give 0.4.
    queue.AddMessage("Hello", 100.0f, 50.0f, white, 1.0f, 0.0f, 2.0f);

    EXPECT_NEAR(0.4f, AlphaAt(10.1), 1e-4f);
    EXPECT_NEAR(1.0f, AlphaAt(11.0), 1e-4f);
    EXPECT_EQ(255, queue.Messages.front().nAlpha);
    EXPECT_NEAR(0.4f, AlphaAt(11.9), 1e-4f);
    EXPECT_EQ(-1.0f, AlphaAt(12.01));
    EXPECT_TRUE(queue.Messages.empty()) << "the expired message stays queued";
}

TEST_F(QueueAtTime, AppliesBothFadesToAShortMessage)
{
    queue.AddMessage("Short", 0.0f, 0.0f, white, 1.0f, 0.0f, 0.3f);
    // The two fades are multiplied: 0.1 s in gives 0.4, 0.2 s left gives 0.8, together 0.32.
    EXPECT_NEAR(0.4f * 0.8f, AlphaAt(0.1), 1e-4f);
}

TEST_F(QueueAtTime, KeepsAMessageThatStartsLaterWithoutDrawingIt)
{
    // Starts at 5 and lasts 2 s, so 6 is its middle, clear of both fades.
    queue.AddMessage("Later", 0.0f, 0.0f, white, 1.0f, 5.0f, 2.0f);
    EXPECT_EQ(-1.0f, AlphaAt(1.0));
    EXPECT_EQ(1u, queue.Messages.size());
    EXPECT_NEAR(1.0f, AlphaAt(6.0), 1e-4f);
}

TEST_F(QueueAtTime, DrawsADarkShadowUnderTheColouredText)
{
    queue.fShadowOffsetX = 2.0f;
    queue.fShadowOffsetY = 3.0f;
    queue.AddMessage("Text", 100.0f, 50.0f, white, 1.5f, 0.0f, 2.0f);
    AlphaAt(1.0);
    ASSERT_EQ(2u, text.GetItems().size());
    const CachedText::Item& shadow = text.GetItems()[0];
    const CachedText::Item& colour = text.GetItems()[1];
    // Both items get half a pixel added. The shadow keeps the message's place and the coloured
    // text moves by the offset: 100.5 - 2 = 98.5 and 50.5 - 3 = 47.5.
    EXPECT_FLOAT_EQ(100.5f, shadow.x);
    EXPECT_FLOAT_EQ(50.5f, shadow.y);
    EXPECT_FLOAT_EQ(0.0f, shadow.color[0]);
    EXPECT_FLOAT_EQ(98.5f, colour.x);
    EXPECT_FLOAT_EQ(47.5f, colour.y);
    EXPECT_FLOAT_EQ(0.9f, colour.color[1]);
    EXPECT_FLOAT_EQ(1.5f, colour.scale);
}

TEST_F(QueueAtTime, RemovesEveryExpiredMessageAndKeepsTheOrderOfTheRest)
{
    queue.AddMessage("a", 0.0f, 0.0f, white, 1.0f, 0.0f, 1.0f);
    // Expires right behind "a": a loop that steps on after erasing would skip it.
    queue.AddMessage("b", 0.0f, 0.0f, white, 1.0f, 0.0f, 1.0f);
    queue.AddMessage("c", 0.0f, 0.0f, white, 1.0f, 0.0f, 5.0f);
    queue.AddMessage("d", 0.0f, 0.0f, white, 1.0f, 0.0f, 1.0f);
    queue.AddMessage("e", 0.0f, 0.0f, white, 1.0f, 0.0f, 5.0f);
    AlphaAt(2.0);
    ASSERT_EQ(2u, queue.Messages.size());
    EXPECT_EQ("c", queue.Messages[0].strText);
    EXPECT_EQ("e", queue.Messages[1].strText);
}
