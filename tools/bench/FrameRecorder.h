#pragma once

// What the benchmark measures inside a Direct3D 9 program: every device call,
// counted by kind and timed; the frames the program marks with its frame
// event (their length, the part spent inside device calls, and the calls they
// made); the moment the first marked frame was presented; and the working set
// along the run; the sets that repeat what their slot already holds; the
// calls, time and runs of each pass the program marks inside its frames; and
// the own and platform time of each step it marks (events of the step colour,
// Bench/FrameEvent.h) over the frames past the warm-up.
// Single-threaded, as the programs drive their device.
#include "DeviceCallList.inc"
#include "LayerCost.h"

#include <cstddef>
#include <string>
#include <vector>

enum class DeviceCall : unsigned {
#define VELMORA_DEVICE_CALL_ENUM(name) name,
    VELMORA_DEVICE_CALLS(VELMORA_DEVICE_CALL_ENUM)
#undef VELMORA_DEVICE_CALL_ENUM
            // Not device methods, but the platform's time too: resource locks and D3DX's loaders.
            VertexBufferLock,
    VertexBufferUnlock,
    IndexBufferLock,
    IndexBufferUnlock,
    TextureLockRect,
    TextureUnlockRect,
    CubeTextureLockRect,
    CubeTextureUnlockRect,
    D3DX,
    // D3DX's arithmetic (matrices, vectors, quaternions, planes): timed, but our own time.
    D3DXArithmetic,
    Count
};

const char* DeviceCallName(DeviceCall call);
// Render, texture-stage and sampler states: what the render-state cache filters.
bool IsStateCall(DeviceCall call);
bool IsDrawCall(DeviceCall call);
// A method of IDirect3DDevice9 (not a lock nor D3DX).
bool IsDeviceMethod(DeviceCall call);
// Timed, but the program's own work, not the platform's.
bool IsOwnCall(DeviceCall call);

// The clocks and the memory figure the recorder reads: the system's in the
// counting layer, stand-ins in the tests.
struct BenchClock {
    long long (*ticks)(); // a monotonic counter
    long long ticksPerSecond;
    long long (*unixNanoseconds)(); // wall-clock time, comparable with `date +%s%N`
    unsigned long long (*workingSetBytes)();
};

struct FrameRecord {
    double wallSeconds = 0.0;   // the marked work, begin to end
    double deviceSeconds = 0.0; // of which inside device calls
    unsigned deviceCalls = 0;
    unsigned stateCalls = 0;
    unsigned drawCalls = 0;
    unsigned redundantCalls = 0; // sets of what their slot already held
    unsigned otherPlatformCalls = 0; // locks and D3DX's loaders
    double arithmeticSeconds = 0.0; // inside D3DX's arithmetic: part of the own work
    unsigned arithmeticCalls = 0;
    unsigned allocations = 0; // the program's heap allocations on the frame's thread
    unsigned notedSets = 0; // set calls whose value the layer noted
};

// What a stretch of a frame holds that the layer's cost is reckoned from, and the time the platform's calls took in
// it: running totals over the marked frames, read at a step's ends.
struct SpanCounts {
    long long deviceTicks = 0; // inside device calls, locks and D3DX's loaders
    unsigned long long platformCalls = 0; // device methods, locks and D3DX's loaders
    unsigned long long arithmeticCalls = 0;
    unsigned long long notedSets = 0;
    unsigned long long draws = 0;
};

struct MemorySample {
    size_t frame = 0; // frames ended when the sample was taken
    long long unixNs = 0;
    unsigned long long bytes = 0;
};

class FrameRecorder {
public:
    // Frames past the capacity are counted but not kept, so the record never
    // allocates (nor grows the working set it measures) during a run. The
    // steps' figures are summed as the frames go, from frame stepWarmUpFrames
    // on (the report's warm-up).
    FrameRecorder(const BenchClock& clock, size_t frameCapacity, const std::wstring& frameEvent,
            size_t stepWarmUpFrames = 0);

    // A call made while another one runs (a device calling itself) is part of
    // the outer one.
    void EnterDeviceCall(DeviceCall call);
    void LeaveDeviceCall();
    // Called with a set call, before EnterDeviceCall: the call sets the slot (its
    // kind's index: a state, a stage, a register) to the value, and is redundant
    // when the last set of that kind and slot gave the same value.
    void NoteSet(DeviceCall call, unsigned slot, const void* value, size_t size);
    // The program allocated from the heap.
    void NoteAllocation()
    {
        if (m_inFrame) ++m_current.allocations;
    }
    // After a device reset nothing is known to be set.
    void ForgetSets();
    // The layer's own cost a call and a set, left out of the frames' own figure.
    void SetLayerCost(const LayerCost& cost) { m_layerCost = cost; }

    // The layer's own work that no frame should carry (recording a pass): the calls it makes meanwhile are not the
    // program's, and its time comes off the frame and the passes open around it.
    void BeginAside();
    void EndAside();

    // Events nest; the frame is the outermost event with the frame's name. Inside it an event of the step colour is a
    // step, any other a pass. The time these two take is the layer's: the frame and the spans open around them (and
    // the one they open or close) leave it out.
    void BeginEvent(const wchar_t* name, unsigned colour = 0);
    void EndEvent();
    void AfterPresent();

    size_t FrameCount() const { return m_frameCount; }
    size_t KeptFrameCount() const { return m_frameCount < m_frames.size() ? m_frameCount : m_frames.size(); }
    const FrameRecord& Frame(size_t index) const { return m_frames[index]; }
    // 0 until the present after the first marked frame.
    long long FirstSceneFrameUnixNanoseconds() const { return m_firstSceneFrameNs; }
    // The latest present after it; 0 before.
    long long LatestPresentUnixNanoseconds() const { return m_latestPresentNs; }
    // One sample at the first scene frame, then one every MemorySampleInterval frames.
    const std::vector<MemorySample>& MemorySamples() const { return m_memory; }
    // Taken at every present after the first scene frame.
    const MemorySample& LatestMemorySample() const { return m_latestMemory; }
    unsigned long long CallsInFrames(DeviceCall call) const { return m_callsInFrames[unsigned(call)]; }
    unsigned long long AllCalls(DeviceCall call) const { return m_allCalls[unsigned(call)]; }
    // Every call of the kind, those a device or D3DX call made on its own included
    // (the textures D3DX creates): what the program has asked the platform to make.
    unsigned long long CallsAtAnyDepth(DeviceCall call) const { return m_callsAtAnyDepth[unsigned(call)]; }
    unsigned long long RedundantInFrames(DeviceCall call) const { return m_redundantInFrames[unsigned(call)]; }

    // The passes: events inside the frame, each call counted to the innermost
    // one; calls of the frame outside any pass go to the pass "other".
    struct PassRecord {
        std::wstring name;
        std::vector<unsigned long long> calls; // by kind
        std::vector<unsigned long long> redundant; // by kind
        unsigned long long draws = 0;
        size_t framesRun = 0; // frames in which the pass began
        size_t lastFrame = size_t(-1);
        long long wallTicks = 0; // begin to end, its inner passes included
        long long deviceTicks = 0; // of which inside device calls, locks and D3DX's loaders
    };
    const std::vector<PassRecord>& Passes() const { return m_passes; }
    static const size_t MaxPasses = 32;

    // The steps: each one's totals over the frames past the step warm-up it ran in, inner passes included.
    struct StepRecord {
        std::wstring name;
        size_t framesRun = 0;
        size_t lastFrame = size_t(-1);
        long long wallTicks = 0;
        SpanCounts counts;
    };
    const std::vector<StepRecord>& Steps() const { return m_steps; }
    static const size_t MaxSteps = 32;

    // The figures as "key value" lines, leaving out the first frames (the
    // first uploads and compilations) from the per-frame figures; each step's
    // a frame over the frames past the step warm-up, and what the frames' own
    // and platform time holds outside the steps ("step (outside)"). The
    // working-set trend is taken from the settled sample on: the first one past
    // a tenth of the run and past settlingFrames (the views a scene shows first
    // bring the platform's first compilations with them), by minutes and by
    // 1,000 frames; the frames it spans, none when the run ended before the
    // settling frames, say whether the run was long enough to judge it, and
    // the leak rule's verdict (WorkingSetRule.h) follows.
    std::string Report(size_t warmUpFrames, size_t settlingFrames = 0) const;

    static constexpr size_t MemorySampleInterval = 25;

private:
    double Seconds(long long ticks) const { return double(ticks) / double(m_clock.ticksPerSecond); }
    size_t PassIndex(const wchar_t* name);
    size_t StepIndex(const wchar_t* name);
    // The layer's cost in seconds for what a frame or a step counted.
    double LayerSeconds(unsigned long long platformCalls, unsigned long long arithmeticCalls,
            unsigned long long notedSets) const;
    // The layer's own work of that many ticks comes off the frame and the spans open.
    void SetAside(long long ticks);
    SpanCounts Counts() const;
    // What a span counted: its counts at its end less those at its start.
    static SpanCounts Difference(const SpanCounts& end, const SpanCounts& start);
    static void Add(SpanCounts& total, const SpanCounts& part);
    void AddStepLines(std::string& text) const;

    BenchClock m_clock;
    LayerCost m_layerCost;
    std::wstring m_frameEvent;
    std::vector<FrameRecord> m_frames;
    std::vector<MemorySample> m_memory;
    size_t m_memoryLimit = 0;
    MemorySample m_latestMemory;
    size_t m_frameCount = 0;

    unsigned m_callDepth = 0;
    long long m_callStart = 0;
    bool m_ownCall = false; // the outermost call open is our own arithmetic
    long long m_deviceTicks = 0;
    long long m_arithmeticTicks = 0;
    long long m_frameArithmeticTicksAtStart = 0;
    std::vector<unsigned long long> m_allCalls;
    std::vector<unsigned long long> m_callsAtAnyDepth;
    std::vector<unsigned long long> m_callsInFrames;
    std::vector<unsigned long long> m_redundantInFrames;
    bool m_pendingRedundant = false;

    // Last value digests by (kind, slot), open addressing; 0 marks an empty cell.
    struct SetCell {
        unsigned long long key = 0;
        unsigned long long digest = 0;
    };
    std::vector<SetCell> m_sets;

    std::vector<PassRecord> m_passes;
    struct OpenPass {
        size_t pass;
        unsigned depth; // the event depth it began at
        long long startTicks;
        long long startDeviceTicks;
    };
    std::vector<OpenPass> m_openPasses;

    size_t m_stepWarmUpFrames = 0;
    SpanCounts m_counts; // over the marked frames, for the steps
    std::vector<StepRecord> m_steps;
    StepRecord m_stepFrames; // the frames past the step warm-up, whole
    StepRecord m_outerSteps; // of them, the steps that ran inside no other step
    SpanCounts m_frameStartCounts;
    struct OpenStep {
        size_t step;
        unsigned depth;
        long long startTicks;
        SpanCounts startCounts;
    };
    std::vector<OpenStep> m_openSteps;

    long long m_asideStart = 0;
    unsigned m_asideDepth = 0;
    bool m_asideTimed = false; // begun outside any device call

    unsigned m_eventDepth = 0;
    bool m_inFrame = false;
    unsigned m_frameDepth = 0;
    long long m_frameStart = 0;
    long long m_frameDeviceTicksAtStart = 0;
    FrameRecord m_current;

    long long m_firstSceneFrameNs = 0;
    long long m_latestPresentNs = 0;
};

// Sets the layer's own work aside for its lifetime.
class RecorderAside {
public:
    explicit RecorderAside(FrameRecorder& recorder) : m_recorder(recorder) { m_recorder.BeginAside(); }
    ~RecorderAside() { m_recorder.EndAside(); }
    RecorderAside(const RecorderAside&) = delete;
    RecorderAside& operator=(const RecorderAside&) = delete;

private:
    FrameRecorder& m_recorder;
};

// Times one device call for its lifetime.
class DeviceCallTimer {
public:
    DeviceCallTimer(FrameRecorder& recorder, DeviceCall call) : m_recorder(recorder)
    {
        m_recorder.EnterDeviceCall(call);
    }
    ~DeviceCallTimer() { m_recorder.LeaveDeviceCall(); }
    DeviceCallTimer(const DeviceCallTimer&) = delete;
    DeviceCallTimer& operator=(const DeviceCallTimer&) = delete;

private:
    FrameRecorder& m_recorder;
};
