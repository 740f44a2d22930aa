// The benchmark's frame record against a clock the test moves: what counts as
// the frame, how much of it is the device's, the first scene frame and the
// working-set samples.
#include <gtest/gtest.h>

#include "FrameRecorder.h"
#include "LayerCost.h"

#include "Bench/FrameEvent.h"

#include <map>
#include <sstream>
#include <string>

namespace {

long long g_ticks = 0;
long long g_unixNs = 0;
unsigned long long g_workingSet = 0;

long long FakeTicks()
{
    return g_ticks;
}
long long FakeUnixNs()
{
    return g_unixNs;
}
unsigned long long FakeWorkingSet()
{
    return g_workingSet;
}

const wchar_t kFrame[] = L"Velmora frame";

class FrameRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ticks = 0;
        g_unixNs = 1000;
        g_workingSet = 64ull << 20;
    }

    // One device call of the kind taking the given ticks.
    static void Call(FrameRecorder& recorder, DeviceCall call, long long ticks)
    {
        const DeviceCallTimer timer(recorder, call);
        g_ticks += ticks;
    }

    // One marked frame of our own work plus the given device calls, then a present.
    static void Frame(FrameRecorder& recorder, long long ownTicks)
    {
        recorder.BeginEvent(kFrame);
        g_ticks += ownTicks;
        Call(recorder, DeviceCall::SetRenderState, 1);
        recorder.EndEvent();
        Call(recorder, DeviceCall::Present, 5);
        recorder.AfterPresent();
    }

    BenchClock clock {&FakeTicks, 1000, &FakeUnixNs, &FakeWorkingSet}; // ticks are milliseconds
};

} // namespace

TEST_F(FrameRecorderTest, FrameTimeSplitsIntoOwnWorkAndDeviceCalls)
{
    FrameRecorder recorder(clock, 16, kFrame);
    recorder.BeginEvent(kFrame);
    g_ticks += 2;
    Call(recorder, DeviceCall::SetRenderState, 1);
    recorder.BeginEvent(L"Glow_render"); // a nested event is part of the frame
    Call(recorder, DeviceCall::SetTextureStageState, 1);
    {
        // A device calling itself back counts once.
        const DeviceCallTimer outer(recorder, DeviceCall::DrawIndexedPrimitive);
        g_ticks += 1;
        Call(recorder, DeviceCall::SetSamplerState, 2);
    }
    recorder.EndEvent();
    g_ticks += 3;
    recorder.EndEvent();

    ASSERT_EQ(recorder.FrameCount(), 1u);
    const FrameRecord& frame = recorder.Frame(0);
    EXPECT_DOUBLE_EQ(frame.wallSeconds, 0.010);
    EXPECT_DOUBLE_EQ(frame.deviceSeconds, 0.005);
    EXPECT_EQ(frame.deviceCalls, 3u);
    EXPECT_EQ(frame.stateCalls, 2u);
    EXPECT_EQ(frame.drawCalls, 1u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::SetSamplerState), 0u);
}

TEST_F(FrameRecorderTest, OnlyTheMarkedWorkIsAFrame)
{
    FrameRecorder recorder(clock, 16, kFrame);
    Call(recorder, DeviceCall::SetRenderState, 1); // loading, before any frame
    recorder.BeginEvent(L"Loading screen");
    Call(recorder, DeviceCall::SetRenderState, 1);
    recorder.EndEvent();
    recorder.EndEvent(); // an unpaired end changes nothing
    Call(recorder, DeviceCall::Present, 1);
    recorder.AfterPresent();
    EXPECT_EQ(recorder.FrameCount(), 0u);
    EXPECT_EQ(recorder.FirstSceneFrameUnixNanoseconds(), 0) << "a present without a frame is no scene frame";
    EXPECT_TRUE(recorder.MemorySamples().empty());

    Frame(recorder, 4);
    EXPECT_EQ(recorder.FrameCount(), 1u);
    EXPECT_EQ(recorder.AllCalls(DeviceCall::SetRenderState), 3u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::SetRenderState), 1u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::Present), 0u) << "the present follows the frame's work";
}

// What D3DX makes on its own is timed as the D3DX call, yet still counted as made.
TEST_F(FrameRecorderTest, CountsTheCallsAnotherCallMakesApartFromItsTime)
{
    FrameRecorder recorder(clock, 16, kFrame);
    {
        const DeviceCallTimer d3dx(recorder, DeviceCall::D3DX);
        Call(recorder, DeviceCall::CreateTexture, 1); // the texture the D3DX call loads
    }
    EXPECT_EQ(recorder.AllCalls(DeviceCall::CreateTexture), 0u);
    EXPECT_EQ(recorder.CallsAtAnyDepth(DeviceCall::CreateTexture), 1u);
    EXPECT_EQ(recorder.CallsAtAnyDepth(DeviceCall::D3DX), 1u);
    EXPECT_EQ(recorder.AllCalls(DeviceCall::D3DX), 1u);
}

TEST_F(FrameRecorderTest, FirstScenePresentAndWorkingSetSamples)
{
    FrameRecorder recorder(clock, 1000, kFrame);
    g_unixNs = 5'000'000'000;
    Frame(recorder, 1);
    EXPECT_EQ(recorder.FirstSceneFrameUnixNanoseconds(), 5'000'000'000);
    g_unixNs = 9'000'000'000;
    for (int i = 0; i < 60; ++i) {
        g_workingSet += 4096;
        Frame(recorder, 1);
    }
    EXPECT_EQ(recorder.FirstSceneFrameUnixNanoseconds(), 5'000'000'000) << "only the first counts";
    EXPECT_EQ(recorder.LatestPresentUnixNanoseconds(), 9'000'000'000);

    const auto& samples = recorder.MemorySamples();
    ASSERT_EQ(samples.size(), 3u) << "at the first frame, then every " << FrameRecorder::MemorySampleInterval;
    EXPECT_EQ(samples[0].frame, 1u);
    EXPECT_EQ(samples[0].bytes, 64ull << 20);
    EXPECT_EQ(samples[1].frame, 26u);
    EXPECT_EQ(samples[1].bytes, (64ull << 20) + 25 * 4096);
    EXPECT_EQ(samples[2].frame, 51u);
}

TEST_F(FrameRecorderTest, FramesPastTheCapacityAreCountedNotKept)
{
    FrameRecorder recorder(clock, 2, kFrame);
    for (long long own : {1, 2, 3}) Frame(recorder, own);
    EXPECT_EQ(recorder.FrameCount(), 3u);
    EXPECT_EQ(recorder.KeptFrameCount(), 2u);
    EXPECT_DOUBLE_EQ(recorder.Frame(1).wallSeconds, 0.003);
    // The samples stay within what was reserved: the last one moves on.
    for (int i = 0; i < 200; ++i) Frame(recorder, 1);
    EXPECT_LE(recorder.MemorySamples().size(), 2u);
    EXPECT_EQ(recorder.MemorySamples().back().frame, 201u);
    EXPECT_EQ(recorder.LatestMemorySample().frame, 203u);
}

TEST_F(FrameRecorderTest, ReportLeavesOutTheWarmUpFrames)
{
    FrameRecorder recorder(clock, 100, kFrame);
    Frame(recorder, 50); // a slow first frame
    for (int i = 0; i < 40; ++i) {
        if (i == 30) g_workingSet += 1 << 20;
        Frame(recorder, 2);
    }
    const std::string report = recorder.Report(1);
    SCOPED_TRACE(report);
    EXPECT_NE(report.find("frames 41\n"), std::string::npos);
    EXPECT_NE(report.find("frames_measured 40\n"), std::string::npos);
    EXPECT_NE(report.find("own_ms_mean 2.0000\n"), std::string::npos);
    EXPECT_NE(report.find("own_ms_p95 2.0000\n"), std::string::npos);
    EXPECT_NE(report.find("own_ms_median 2.0000\n"), std::string::npos);
    EXPECT_NE(report.find("frame_ms_mean 3.0000\n"), std::string::npos);
    EXPECT_NE(report.find("state_calls_per_frame 1.0000\n"), std::string::npos);
    EXPECT_NE(report.find("first_scene_frame_unix_ns 1000\n"), std::string::npos);
    EXPECT_NE(report.find("working_set_start_kb 65536\n"), std::string::npos);
    EXPECT_NE(report.find("working_set_end_kb 66560\n"), std::string::npos);
    EXPECT_NE(report.find("calls_in_frames SetRenderState 41\n"), std::string::npos);

    EXPECT_NE(recorder.Report(0).find("own_ms_max 50.0000\n"), std::string::npos);
    EXPECT_NE(recorder.Report(1000).find("frames_measured 0\n"), std::string::npos);
}

namespace {

// A clock whose every read takes a millisecond, as a slow timer would.
long long g_readTicks = 0;
long long TicksAdvancingOnRead()
{
    return g_readTicks++;
}

} // namespace

TEST_F(FrameRecorderTest, OwnWorkLeavesOutTheLayersCostAndKeepsTheFigureWithIt)
{
    FrameRecorder recorder(clock, 16, kFrame);
    LayerCost cost;
    cost.secondsPerCall = 0.001;
    cost.secondsPerSet = 0.0005;
    recorder.SetLayerCost(cost);
    recorder.BeginEvent(kFrame);
    g_ticks += 10;
    for (unsigned stage = 0; stage < 2; ++stage) {
        recorder.NoteSet(DeviceCall::SetTexture, stage, &stage, sizeof(stage));
        Call(recorder, DeviceCall::SetTexture, 1);
    }
    Call(recorder, DeviceCall::D3DX, 1);
    recorder.EndEvent();
    const std::string report = recorder.Report(0);
    SCOPED_TRACE(report);
    // 10 ms between the calls, of which 3 calls and 2 sets are the layer's.
    EXPECT_NE(report.find("own_ms_mean 6.0000\n"), std::string::npos);
    EXPECT_NE(report.find("own_with_layer_ms_mean 10.0000\n"), std::string::npos);
    EXPECT_NE(report.find("layer_ns_per_call 1000000.0000\n"), std::string::npos);
}

TEST_F(FrameRecorderTest, TheLayersCostIsWhatItsClockReadsAddOutsideTheCalls)
{
    // Each timed call reads the clock twice, one read's worth inside the call
    // and one outside; noting a set reads nothing.
    const BenchClock slowClock {&TicksAdvancingOnRead, 1000, &FakeUnixNs, &FakeWorkingSet};
    const LayerCost cost = MeasureLayerCost(slowClock);
    EXPECT_NEAR(cost.secondsPerCall, 0.001, 0.00001);
    EXPECT_NEAR(cost.secondsInsidePerCall, 0.001, 0.00001);
    EXPECT_NEAR(cost.secondsPerSet, 0.0, 0.00001);
}

// D3DX's matrix and vector helpers are work our code asks for: their time is
// ours, printed apart only for reading, while its loaders stay the platform's.
TEST_F(FrameRecorderTest, D3DXArithmeticIsOwnWorkWithItsSharePrintedBeside)
{
    FrameRecorder recorder(clock, 16, kFrame);
    LayerCost cost;
    cost.secondsPerCall = 0.001;
    cost.secondsInsidePerCall = 0.0005;
    recorder.SetLayerCost(cost);
    for (int frame = 0; frame < 2; ++frame) {
        recorder.BeginEvent(kFrame);
        g_ticks += 6;
        for (int i = 0; i < 2; ++i) Call(recorder, DeviceCall::D3DXArithmetic, 2);
        Call(recorder, DeviceCall::D3DX, 3);
        Call(recorder, DeviceCall::SetRenderState, 1);
        recorder.EndEvent();
    }
    const FrameRecord& frame = recorder.Frame(1);
    EXPECT_EQ(frame.arithmeticCalls, 2u);
    EXPECT_EQ(frame.otherPlatformCalls, 1u);
    EXPECT_DOUBLE_EQ(frame.deviceSeconds, 0.004);
    EXPECT_DOUBLE_EQ(frame.arithmeticSeconds, 0.004);

    const std::string report = recorder.Report(0);
    SCOPED_TRACE(report);
    // 6 ms between the calls and 4 ms inside the arithmetic, less the layer's
    // 1 ms outside each of 4 timed calls and 0.5 ms inside each arithmetic call.
    EXPECT_NE(report.find("own_ms_mean 5.0000\n"), std::string::npos);
    EXPECT_NE(report.find("own_arithmetic_ms_mean 3.0000\n"), std::string::npos);
    EXPECT_NE(report.find("own_arithmetic_share 0.6000\n"), std::string::npos);
    EXPECT_NE(report.find("own_arithmetic_calls_per_frame 2.0000\n"), std::string::npos);
    EXPECT_NE(report.find("lock_and_d3dx_calls_per_frame 1.0000\n"), std::string::npos);
    EXPECT_NE(report.find("calls_in_frames D3DXArithmetic 4\n"), std::string::npos);
}

// The frame path should not allocate: the report counts what it does, per frame and at most.
TEST_F(FrameRecorderTest, CountsTheAllocationsInsideTheFrames)
{
    FrameRecorder recorder(clock, 16, kFrame);
    recorder.NoteAllocation(); // loading
    for (unsigned allocations : {1u, 5u}) {
        recorder.BeginEvent(kFrame);
        for (unsigned i = 0; i < allocations; ++i) recorder.NoteAllocation();
        recorder.EndEvent();
        recorder.NoteAllocation(); // between frames
    }
    EXPECT_EQ(recorder.Frame(1).allocations, 5u);
    const std::string report = recorder.Report(0);
    SCOPED_TRACE(report);
    EXPECT_NE(report.find("allocations_per_frame 3.0000\n"), std::string::npos);
    EXPECT_NE(report.find("allocations_per_frame_max 5.0000\n"), std::string::npos);
}

TEST_F(FrameRecorderTest, ReportsTheWorkingSetTrendFromTheSettledSampleOn)
{
    FrameRecorder recorder(clock, 1000, kFrame);
    g_unixNs = 0;
    // A big first step (uploads), then a steady climb of 4 KB a second.
    g_workingSet = 100ull << 20;
    Frame(recorder, 1);
    g_workingSet = 200ull << 20;
    for (int i = 0; i < 300; ++i) {
        g_unixNs += 1'000'000'000;
        g_workingSet += 4096;
        Frame(recorder, 1);
    }
    const std::string report = recorder.Report(0);
    SCOPED_TRACE(report);
    EXPECT_NE(report.find("working_set_settled_frame 51\n"), std::string::npos);
    EXPECT_NE(report.find("working_set_trend_kb_per_minute 240.0000\n"), std::string::npos);
    EXPECT_NE(report.find("working_set_at_frame 1 102400\n"), std::string::npos);
    EXPECT_NE(report.find("working_set_at_frame 301 "), std::string::npos);
}

// The soak's rule: a step the first views bring, inside the settling frames, is no trend; a leak of every frame is one
// whatever the settling; and the minutes judged say when a run was too short for its settling.
TEST_F(FrameRecorderTest, JudgesTheTrendAfterTheSettlingFramesOnly)
{
    struct Case {
        const char* name;
        unsigned long long stepAtFrame300; // bytes added once
        unsigned long long everyFrame;     // bytes added by each frame
        size_t frames;
        size_t settlingFrames;
        const char* trend;
        const char* minutes; // judged
    };
    const Case cases[] = {
            // Samples at frame 1 and every 25th after it: the trend runs from frame 401 to the last present.
            {"a step settled past", 20ull << 20, 0, 1000, 400, "0.0000", "9.9833"},
            {"the same step without settling", 20ull << 20, 0, 1000, 0, "1352.0986", "14.9833"},
            {"a leak of 4 KB a frame", 0, 4096, 1000, 400, "240.0000", "9.9833"},
            {"a leak and a step", 20ull << 20, 4096, 1000, 400, "240.0000", "9.9833"},
            // From its last sample (frame 276) to its last present: too short to judge.
            {"a run shorter than its settling", 0, 4096, 300, 400, "240.0000", "0.4000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder recorder(clock, 2000, kFrame);
        g_unixNs = 0;
        g_workingSet = 400ull << 20;
        for (size_t frame = 1; frame <= c.frames; ++frame) {
            g_unixNs += 1'000'000'000; // a frame a second
            g_workingSet += c.everyFrame;
            if (frame == 300) g_workingSet += c.stepAtFrame300;
            Frame(recorder, 1);
        }
        const std::string report = recorder.Report(0, c.settlingFrames);
        SCOPED_TRACE(report);
        EXPECT_NE(report.find(std::string("working_set_trend_kb_per_minute ") + c.trend + "\n"), std::string::npos);
        EXPECT_NE(report.find(std::string("working_set_trend_minutes ") + c.minutes + "\n"), std::string::npos);
    }
}

namespace {

// The value of a "key value" line of a report; empty when there is none.
std::string ReportField(const std::string& report, const std::string& key)
{
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return std::string();
}

} // namespace

// The leak rule judges growth per frame, the same at the software rasteriser's 4 frames a second as at a real card's
// 60, and only over enough frames after settling: a leak that passed a per-minute rule at 4 frames a second (64 KB a
// minute) is 58 MB an hour at 60.
TEST_F(FrameRecorderTest, JudgesTheWorkingSetPerThousandFramesAfterSettling)
{
    struct Case {
        const char* name;
        double framesPerSecond;
        double kbEveryFrame;            // a steady leak
        unsigned long long stepAtFrame; // a one-off step of 2 MB there (0: none)
        size_t frames;                  // samples at frame 1 and every 25th after it: the settled one at 3,001
        size_t settlingFrames;
        double kbPer1000Frames; // the trend, within 0.5
        const char* judgedFrames;
        const char* verdict;
    };
    const double kbAMinuteAt60 = 64.0 / 3600.0; // 64 KB a minute at 60 frames a second
    const Case cases[] = {
            {"flat", 4, 0, 0, 8001, 3000, 0, "5000", "met"},
            {"the planted leak, 4 KB a frame", 4, 4, 0, 8001, 3000, 4000, "5000", "not-met"},
            {"the same leak at 60 frames a second", 60, 4, 0, 8001, 3000, 4000, "5000", "not-met"},
            {"64 KB a minute at 60 frames a second", 60, kbAMinuteAt60, 0, 8001, 3000, 17.8, "5000", "not-met"},
            {"64 KB a minute at 4 frames a second", 4, 64.0 / 240.0, 0, 8001, 3000, 266.7, "5000", "not-met"},
            {"a step inside the settling frames", 4, 0, 2500, 8001, 3000, 0, "5000", "met"},
            {"a step the settling left out", 4, 0, 4000, 8001, 3000, 389.8, "5000", "not-met"},
            {"too few frames after settling", 4, 4, 0, 6001, 3000, 4000, "3000", "not-judged"},
            {"a run that ended before its settling", 4, 4, 0, 2001, 3000, 0, "0", "not-judged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder recorder(clock, 10000, kFrame);
        g_unixNs = 0;
        const unsigned long long base = 400ull << 20;
        double leakedKb = 0;
        unsigned long long step = 0;
        for (size_t frame = 1; frame <= c.frames; ++frame) {
            g_unixNs += static_cast<long long>(1e9 / c.framesPerSecond);
            leakedKb += c.kbEveryFrame;
            if (frame == c.stepAtFrame) step = 2ull << 20;
            // Whole pages, as the system counts them.
            g_workingSet = base + step + (static_cast<unsigned long long>(leakedKb * 1024) & ~4095ull);
            Frame(recorder, 1);
        }
        const std::string report = recorder.Report(0, c.settlingFrames);
        SCOPED_TRACE(report);
        const std::string trend = ReportField(report, "working_set_trend_kb_per_1000_frames");
        ASSERT_FALSE(trend.empty());
        EXPECT_NEAR(std::stod(trend), c.kbPer1000Frames, 0.5);
        EXPECT_EQ(ReportField(report, "working_set_judged_frames"), c.judgedFrames);
        EXPECT_EQ(ReportField(report, "working_set_verdict"), c.verdict);
    }
}

// A set is redundant when the last set of its kind and slot gave the same value; a reset forgets what was set.
TEST_F(FrameRecorderTest, CountsTheSetsThatRepeatTheirSlotsValue)
{
    FrameRecorder recorder(clock, 16, kFrame);
    auto set = [&recorder](DeviceCall call, unsigned slot, DWORD value) {
        recorder.NoteSet(call, slot, &value, sizeof(value));
        Call(recorder, call, 0);
    };
    set(DeviceCall::SetRenderState, 7, 1); // before the frame: remembered, not counted
    recorder.BeginEvent(kFrame);
    const struct {
        DeviceCall call;
        unsigned slot;
        DWORD value;
        bool redundant;
    } cases[] = {
            {DeviceCall::SetRenderState, 7, 1, true},        // set before the frame
            {DeviceCall::SetRenderState, 7, 2, false},       // a new value
            {DeviceCall::SetRenderState, 8, 2, false},       // another slot
            {DeviceCall::SetTextureStageState, 7, 2, false}, // another kind, same slot and value
            {DeviceCall::SetTextureStageState, 7, 2, true},
            {DeviceCall::SetRenderState, 7, 2, true},
    };
    unsigned expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << DeviceCallName(c.call) << " " << c.slot << " = " << c.value);
        set(c.call, c.slot, c.value);
        expected += c.redundant;
        EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetRenderState)
                          + recorder.RedundantInFrames(DeviceCall::SetTextureStageState),
                expected);
    }
    recorder.ForgetSets();
    set(DeviceCall::SetRenderState, 7, 2);
    EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetRenderState), 2u) << "after a reset nothing is set";
    {
        // A set the device makes inside another call is not the program's.
        const DeviceCallTimer outer(recorder, DeviceCall::DrawPrimitive);
        set(DeviceCall::SetRenderState, 7, 2);
    }
    EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetRenderState), 2u);
    // Values longer than a word: a matrix that differs from the last in any one element is a new value.
    float matrix[16] = {};
    auto setMatrix = [&] {
        recorder.NoteSet(DeviceCall::SetTransform, 256, matrix, sizeof(matrix));
        Call(recorder, DeviceCall::SetTransform, 0);
    };
    setMatrix();
    for (int element : {0, 7, 15}) {
        SCOPED_TRACE(::testing::Message() << "element " << element);
        matrix[element] = 1.0f;
        setMatrix();
        EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetTransform), 0u);
    }
    setMatrix();
    EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetTransform), 1u) << "the same matrix again";
    recorder.EndEvent();
    ASSERT_EQ(recorder.FrameCount(), 1u);
    EXPECT_EQ(recorder.Frame(0).redundantCalls, 4u);
    const std::string report = recorder.Report(0);
    EXPECT_NE(report.find("redundant_in_frames SetRenderState 2\n"), std::string::npos) << report;
}

// Each call of a frame belongs to the innermost pass open around it, the rest to "other"; a pass counts the frames
// it ran in and its time, inner passes included.
TEST_F(FrameRecorderTest, AttributesCallsToTheInnermostPass)
{
    FrameRecorder recorder(clock, 16, kFrame);
    for (int frame = 0; frame < 3; ++frame) {
        recorder.BeginEvent(kFrame);
        Call(recorder, DeviceCall::SetRenderState, 1);
        if (frame == 0) Call(recorder, DeviceCall::D3DX, 0);
        recorder.BeginEvent(L"scene opaque");
        Call(recorder, DeviceCall::SetTexture, 1);
        Call(recorder, DeviceCall::DrawIndexedPrimitive, 2);
        recorder.EndEvent();
        if (frame == 1) {
            recorder.BeginEvent(L"glow");
            g_ticks += 4;
            recorder.BeginEvent(L"glow blur");
            Call(recorder, DeviceCall::DrawPrimitive, 3);
            recorder.EndEvent();
            recorder.EndEvent();
        }
        recorder.EndEvent();
    }
    recorder.BeginEvent(L"scene opaque"); // outside a frame: no pass
    Call(recorder, DeviceCall::SetTexture, 1);
    recorder.EndEvent();

    std::map<std::string, std::string> passes;
    const std::string report = recorder.Report(0);
    SCOPED_TRACE(report);
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("pass ", 0) == 0) passes[line.substr(5, line.find(' ', 5) - 5)] = line;
    // name, frames run, device calls, redundant, draws, milliseconds a run, of which in calls, locks and D3DX
    EXPECT_EQ(passes["other"], "pass other 0 3 0 0 0.0000 0.0000 1");
    EXPECT_EQ(passes["scene_opaque"], "pass scene_opaque 3 6 0 3 3.0000 3.0000 0");
    EXPECT_EQ(passes["glow"], "pass glow 1 0 0 0 7.0000 3.0000 0");
    EXPECT_EQ(passes["glow_blur"], "pass glow_blur 1 1 0 1 3.0000 3.0000 0");
    EXPECT_NE(report.find("pass_kind scene_opaque SetTexture 3 0\n"), std::string::npos);
    EXPECT_EQ(recorder.Frame(1).deviceCalls, 4u);
}

TEST_F(FrameRecorderTest, LeavesTheLayersOwnWorkOutOfTheFrameAndItsPasses)
{
    FrameRecorder recorder(clock, 16, kFrame);
    recorder.BeginEvent(kFrame);
    g_ticks += 2;
    recorder.BeginEvent(L"glow occluders");
    Call(recorder, DeviceCall::DrawIndexedPrimitive, 3);
    {
        // Recording the pass: the layer reads the device back and locks its buffers.
        const RecorderAside aside(recorder);
        g_ticks += 100;
        Call(recorder, DeviceCall::VertexBufferLock, 50);
        Call(recorder, DeviceCall::GetRenderState, 50);
    }
    recorder.EndEvent();
    recorder.EndEvent();

    ASSERT_EQ(recorder.FrameCount(), 1u);
    EXPECT_DOUBLE_EQ(recorder.Frame(0).wallSeconds, 0.005) << "2 ticks of its own, 3 in the draw";
    EXPECT_DOUBLE_EQ(recorder.Frame(0).deviceSeconds, 0.003);
    EXPECT_EQ(recorder.Frame(0).deviceCalls, 1u);
    EXPECT_EQ(recorder.Frame(0).otherPlatformCalls, 0u);
    const std::string report = recorder.Report(0);
    EXPECT_NE(report.find("pass glow_occluders 1 1 0 1 3.0000 3.0000 0\n"), std::string::npos) << report;
}

// A step is an event of the step colour inside the frame: its own time (the layer's cost of its calls left out) and
// its platform time a frame, over the frames past the step warm-up; passes still open inside it; what the frames
// hold besides the steps is reported as the rest, so the steps and the rest add up to the frames.
TEST_F(FrameRecorderTest, SumsEachStepsOwnAndPlatformTimeOverTheFramesPastTheWarmUp)
{
    FrameRecorder recorder(clock, 16, kFrame, 1);
    LayerCost cost;
    cost.secondsPerCall = 0.001; // a tick
    recorder.SetLayerCost(cost);
    recorder.BeginEvent(L"UpdateCamera", VELMORA_BENCH_STEP_COLOUR); // outside a frame: no step
    g_ticks += 50;
    recorder.EndEvent();
    for (int frame = 0; frame < 3; ++frame) {
        recorder.BeginEvent(kFrame);
        g_ticks += 1;
        recorder.BeginEvent(L"UpdateCamera", VELMORA_BENCH_STEP_COLOUR);
        g_ticks += frame == 0 ? 100 : 1; // the warm-up frame's is left out
        recorder.BeginEvent(L"Inner", VELMORA_BENCH_STEP_COLOUR); // a step inside a step counts in both
        g_ticks += 1;
        recorder.EndEvent();
        recorder.EndEvent();
        if (frame != 2) { // a step that does not run in every frame
            recorder.BeginEvent(L"RenderGrass", VELMORA_BENCH_STEP_COLOUR);
            recorder.BeginEvent(L"grass");
            g_ticks += 3;
            Call(recorder, DeviceCall::DrawIndexedPrimitive, 3);
            recorder.EndEvent();
            recorder.EndEvent();
        }
        recorder.EndEvent();
    }

    const std::string report = recorder.Report(1);
    SCOPED_TRACE(report);
    // name, frames run, own and platform milliseconds, platform calls and draws, each a frame over the 2 measured
    EXPECT_EQ(ReportField(report, "step_frames"), "2");
    EXPECT_EQ(ReportField(report, "step UpdateCamera"), "2 2.0000 0.0000 0.0 0.0");
    EXPECT_EQ(ReportField(report, "step Inner"), "2 1.0000 0.0000 0.0 0.0");
    EXPECT_EQ(ReportField(report, "step RenderGrass"), "1 1.0000 1.5000 0.5 0.5") << "3 own less 1 of the layer";
    EXPECT_EQ(ReportField(report, "step_outside"), "2 1.0000 0.0000 0.0 0.0");
    EXPECT_EQ(ReportField(report, "pass grass"), "2 2 0 2 6.0000 3.0000 0") << "the pass inside the step";
    EXPECT_EQ(report.find("pass UpdateCamera"), std::string::npos) << "a step is no pass";
    EXPECT_NE(report.find("own_ms_mean 4.0000\n"), std::string::npos) << "frames 1 and 2: 5 and 3";
}
