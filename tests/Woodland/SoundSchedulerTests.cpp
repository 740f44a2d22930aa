// The bird-call scheduler on a clock the test drives and an output that records: when calls fire, which sound and
// place they take, how often they repeat, that calls follow their places while they play, and that bad counts from
// the values file neither crash nor divide by zero.
#include "BirdCalls/SoundScheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Scene/Object.h"

namespace {

class DrivenClock : public CTimer {
public:
    double GetTime() override { return m_dTime; }
    double m_dTime = 0.0;
};

// Records what the scheduler does; the sounds are opaque tokens it never touches.
class RecordingOutput : public SoundSchedulerOutput {
public:
    struct Play {
        SoundObject* sound;
        D3DXVECTOR3 position;
        unsigned plays;
    };
    void SetPosition(SoundObject* sound, const D3DXVECTOR3& position) override
    {
        m_LastPosition = position;
        m_LastPositioned = sound;
        ++m_nPositionCalls;
    }
    void PlayTimes(SoundObject* sound, unsigned plays) override { m_Plays.push_back({sound, m_LastPosition, plays}); }
    bool IsPlaying(SoundObject* sound) override
    {
        ++m_nStatusCalls;
        for (SoundObject* s : m_Stopped)
            if (s == sound) return false;
        return true;
    }

    std::vector<Play> m_Plays;
    std::vector<SoundObject*> m_Stopped;
    D3DXVECTOR3 m_LastPosition {0.0f, 0.0f, 0.0f};
    SoundObject* m_LastPositioned = nullptr;
    int m_nPositionCalls = 0;
    int m_nStatusCalls = 0;
};

SoundObject* Token(int i)
{
    return reinterpret_cast<SoundObject*>(static_cast<intptr_t>(0x1000 + 16 * i));
}

class SoundSchedulerTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            m_Places.emplace_back(new Object("Dummy_birdsound0" + std::to_string(i + 1)));
            Move(i, float(10 * (i + 1)), 0.0f, 5.0f);
        }
    }

    void Move(int place, float x, float y, float z)
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, x, y, z);
        m_Places[size_t(place)]->SetWorldMatrix(m);
    }

    void AddAll(SoundScheduler& s, int sounds)
    {
        for (auto& place : m_Places) s.AddPosition(place.get());
        for (int i = 0; i < sounds; ++i) s.AddSound(Token(i));
    }

    void At(double seconds, SoundScheduler& s)
    {
        m_Clock.m_dTime = seconds;
        s.Update();
    }

    DrivenClock m_Clock;
    RecordingOutput m_Output;
    std::vector<std::unique_ptr<Object>> m_Places;
};

TEST_F(SoundSchedulerTest, ACallFiresOnlyOnceItsWaitIsOverAndIsRearmed)
{
    SoundScheduler s(&m_Clock, &m_Output);
    AddAll(s, 1);
    s.SetDelayRange(2.0f, 2.0f);
    At(5.0, s); // no channels yet: nothing ever fires
    EXPECT_TRUE(m_Output.m_Plays.empty());
    s.SetChannelCount(1); // armed at 5 s
    At(6.0, s);
    At(7.0, s); // exactly 0: not yet due
    EXPECT_TRUE(m_Output.m_Plays.empty());
    At(7.01, s);
    ASSERT_EQ(m_Output.m_Plays.size(), 1u);
    EXPECT_EQ(m_Output.m_Plays[0].sound, Token(0));
    EXPECT_EQ(m_Output.m_Plays[0].plays, 1u);
    At(9.0, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 1u);
    At(9.02, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 2u);
}

TEST_F(SoundSchedulerTest, DrawsFollowAFixedOrderAndPlacesAndSoundsAreSpreadByUse)
{
    SoundScheduler s(&m_Clock, &m_Output);
    AddAll(s, 2);
    s.SetDelayRange(10.0f, 30.0f);
    s.SetRepeatRange(10);
    std::srand(321);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(std::rand());
    std::srand(321);
    s.SetChannelCount(1); // draw 0: the wait
    const double wait = 10.0 + draws[0] / 32767.0f * 20.0f;
    At(wait - 0.01, s);
    EXPECT_TRUE(m_Output.m_Plays.empty());
    At(wait + 0.01, s); // draws 1 to 4: re-arm, sound, place, repeats
    ASSERT_EQ(m_Output.m_Plays.size(), 1u);
    EXPECT_EQ(m_Output.m_Plays[0].plays, 1u + unsigned(draws[4] % 10));
    EXPECT_EQ(m_Output.m_Plays[0].sound, Token(draws[2] % 2));
    EXPECT_FLOAT_EQ(m_Output.m_Plays[0].position.x, 10.0f * float(draws[3] % 3 + 1));

    // Every place and sound before any repeats; never the same twice in a row.
    s.SetDelayRange(0.0f, 0.0f);
    s.SetChannelCount(1);
    for (int i = 0; i < 5; ++i) At(wait + 1.0 + i, s);
    ASSERT_EQ(m_Output.m_Plays.size(), 6u);
    for (size_t i = 1; i < m_Output.m_Plays.size(); ++i) {
        EXPECT_NE(m_Output.m_Plays[i].sound, m_Output.m_Plays[i - 1].sound);
        EXPECT_NE(m_Output.m_Plays[i].position.x, m_Output.m_Plays[i - 1].position.x);
        EXPECT_GE(m_Output.m_Plays[i].plays, 1u);
        EXPECT_LE(m_Output.m_Plays[i].plays, 10u);
    }
}

TEST_F(SoundSchedulerTest, SeveralChannelsFireInOneFrame)
{
    SoundScheduler s(&m_Clock, &m_Output);
    AddAll(s, 3);
    s.SetDelayRange(1.0f, 1.0f);
    s.SetChannelCount(3);
    At(1.5, s);
    ASSERT_EQ(m_Output.m_Plays.size(), 3u);
    EXPECT_EQ(s.GetPlaying().size(), 3u);
    s.SetChannelCount(1); // shrinking restarts the one left
    At(2.0, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 3u);
    At(2.6, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 4u);
}

// A clock that jumps (a sleep it counted, a frame stalled for minutes) leaves every channel's call long past due:
// those calls were missed, and none is played then, all at once; each channel waits anew. A frame a moment late
// still plays its calls.
TEST_F(SoundSchedulerTest, CallsMissedWhileTheClockJumpedAreNotPlayedAtOnce)
{
    SoundScheduler s(&m_Clock, &m_Output);
    AddAll(s, 3);
    s.SetDelayRange(20.0f, 20.0f);
    s.SetChannelCount(3); // armed at 0
    At(22.0, s);          // a slow frame, 2 s after the calls were due
    ASSERT_EQ(m_Output.m_Plays.size(), 3u);
    At(3600.0, s); // an hour later, in one step
    EXPECT_EQ(m_Output.m_Plays.size(), 3u) << "the hour's missed calls played at once";
    At(3619.5, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 3u) << "a fresh wait from the jump";
    At(3620.5, s);
    EXPECT_EQ(m_Output.m_Plays.size(), 6u) << "then each channel's next call";
}

TEST_F(SoundSchedulerTest, PlayingCallsFollowTheirPlacesAndStoppedOnesAreForgotten)
{
    SoundScheduler s(&m_Clock, &m_Output);
    AddAll(s, 2);
    s.SetDelayRange(1.0f, 1.0f);
    s.SetChannelCount(2);
    At(1.5, s);
    ASSERT_EQ(s.GetPlaying().size(), 2u);
    const auto first = s.GetPlaying()[0], second = s.GetPlaying()[1];

    for (int i = 0; i < 3; ++i) Move(i, 500.0f, 600.0f, 700.0f + float(i));
    m_Output.m_Stopped.push_back(first.first);
    At(1.6, s);
    ASSERT_EQ(s.GetPlaying().size(), 1u);
    EXPECT_EQ(s.GetPlaying()[0], second);
    EXPECT_EQ(m_Output.m_LastPositioned, second.first);
    EXPECT_EQ(m_Output.m_LastPosition, *second.second->GetPosition());

    m_Output.m_Stopped.push_back(second.first);
    At(1.7, s);
    EXPECT_TRUE(s.GetPlaying().empty());
}

TEST_F(SoundSchedulerTest, WithoutPlacesOrSoundsNothingIsTouched)
{
    for (int sounds : {0, 1}) {
        SCOPED_TRACE(sounds);
        SoundScheduler s(&m_Clock, &m_Output);
        if (sounds)
            s.AddSound(Token(0));
        else
            s.AddPosition(m_Places[0].get());
        s.SetChannelCount(2);
        At(m_Clock.m_dTime + 100.0, s);
        EXPECT_TRUE(m_Output.m_Plays.empty());
        EXPECT_EQ(m_Output.m_nStatusCalls, 0);
    }
}

TEST_F(SoundSchedulerTest, BadCountsAreClamped)
{
    struct {
        int channels;
        int most;
        int expectedChannels;
        int expectedMost;
    } cases[] = {{-3, 0, 0, 1}, {0, -7, 0, 1}, {2, 1, 2, 1}, {1, 4, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.most << " plays");
        m_Output.m_Plays.clear();
        SoundScheduler s(&m_Clock, &m_Output);
        AddAll(s, 1);
        s.SetChannelCount(c.channels);
        s.SetRepeatRange(c.most);
        EXPECT_EQ(s.GetChannelCount(), c.expectedChannels);
        EXPECT_EQ(s.GetMostPlays(), c.expectedMost);
        At(m_Clock.m_dTime + 1.0, s);
        EXPECT_EQ(m_Output.m_Plays.size(), size_t(c.expectedChannels));
        for (const auto& play : m_Output.m_Plays) EXPECT_LE(play.plays, unsigned(c.expectedMost));
    }
}

} // namespace
