// A song's back end whose storage stops answering in the middle of the song (a share that dropped off): every control
// the drawing thread uses (pause, resume, a play from the start, a stop, the position, the length, the volume and the
// mute) returns while the read is held, for our Ogg decoder on a real share that stalls and for a DirectShow graph
// whose state changes wait as a parser's do.
#include "DeviceFixture.h"
#include "FakeFilterGraph.h"
#include "ScratchFolder.h"
#include "ShareThatDropsOff.h"
#include "SourceFolder.h"
#include "WholeFile.h"

#include "Sound/DirectShowObject.h"
#include "Sound/OggStream.h"

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Controls = std::vector<std::pair<const char*, std::function<void()>>>;

// Each control on a thread of the test's, in order: it returned within the bound while whatever holds the back end
// still holds it. One that did not is let go (letGo) before the next check, so that the case ends.
void ExpectEachReturns(const Controls& controls, const std::function<void()>& letGo)
{
    for (const auto& control : controls) {
        SCOPED_TRACE(control.first);
        CallOnThread call(control.second);
        if (call.Returned()) continue;
        letGo();
        FAIL() << "it waited for the held read";
    }
}

// The controls both back ends answer the drawing thread with, in the order it uses them.
template <typename Track> Controls DrawingThreadControls(Track& track)
{
    return {
            {"pause", [&] { track.Pause(); }},
            {"resume", [&] { track.Resume(); }},
            {"the position and the length", [&] { track.GetPosition(), track.GetDuration(); }},
            {"the volume and the mute",
                    [&] {
                        track.SetVolume(50);
                        track.ToggleMute();
                        track.ToggleMute();
                    }},
            {"a play from the start", [&] { track.Play(true); }},
    };
}

} // namespace

TEST_F(SoundDeviceTest, AnOggTrackHeldInAReadAnswersEveryControlAtOnce)
{
    TestSupport::ScratchFolder folder("ogg-held-read");
    COggStream stream;
    {
        TestSupport::ShareThatDropsOff share(folder.Path());
        std::ofstream(share.Store("six.ogg"), std::ios::binary)
                << TestSupport::ReadWholeFile(TestSupport::SourcePath("tests/Sound/Data/six.ogg"));
        ASSERT_TRUE(share.Mount("six.ogg"));
        ASSERT_TRUE(stream.Init());
        ASSERT_TRUE(stream.Open(0, share.Shared("six.ogg").c_str()));
        ASSERT_TRUE(stream.Play(false));
        // The decoder reads ahead of what is heard: its next read waits.
        ASSERT_TRUE(share.Stall(30000));
        Controls controls = DrawingThreadControls(stream);
        controls.push_back({"a stop", [&] { stream.Stop(); }});
        ExpectEachReturns(controls, [&] { share.LetGo(); });
        EXPECT_FALSE(stream.IsPlaying());
        // The share answers again before the stream goes: its release waits for its decoder's read.
    }
    EXPECT_EQ(COggStream::kStopped, stream.GetState());
}

TEST(DirectShowObjectOnAFakeGraph, AGraphHeldInAReadAnswersEveryControlAtOnce)
{
    FakeFilterGraph graph;
    const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    graph.holdRunsAndPauses = letGo;
    {
        DirectShowObject player;
        ASSERT_TRUE(player.Init(&graph));
        ASSERT_TRUE(player.Open("C:\\music\\song.mp3"));
        ExpectEachReturns({{"a play", [&] { player.Play(false); }}}, [&] { SetEvent(letGo); });
        // The controls come once the worker is held in the graph's run: asked before it woke, a pause would be the
        // request it takes first, and the worker would be held in the graph's pause instead.
        if (!WaitUntil([&] { return graph.runs.load() == 1; }, 10000)) {
            SetEvent(letGo);
            FAIL() << "the worker waits in the graph's run";
        }
        ExpectEachReturns(DrawingThreadControls(player), [&] { SetEvent(letGo); });
        EXPECT_EQ(1, graph.runs.load()) << "the worker is still held in the graph's first run";
        EXPECT_TRUE(player.IsPlaying());
        SetEvent(letGo);
        // Its release stops the graph and waits for the worker, which the graph lets go now.
    }
    EXPECT_EQ(1u, graph.References());
    CloseHandle(letGo);
}
