// The benchmark's record of device calls, marked frames, the first scene
// frame and the working set, and its report.
#include "FrameRecorder.h"

#include "BenchFigures.h"
#include "WorkingSetRule.h"

#include "Bench/FrameEvent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const char* const kCallNames[] = {
#define VELMORA_DEVICE_CALL_NAME(name) #name,
        VELMORA_DEVICE_CALLS(VELMORA_DEVICE_CALL_NAME)
#undef VELMORA_DEVICE_CALL_NAME
                "VertexBuffer::Lock",
        "VertexBuffer::Unlock", "IndexBuffer::Lock", "IndexBuffer::Unlock", "Texture::LockRect", "Texture::UnlockRect",
        "CubeTexture::LockRect", "CubeTexture::UnlockRect", "D3DX", "D3DXArithmetic"};
static_assert(sizeof(kCallNames) / sizeof(kCallNames[0]) == size_t(DeviceCall::Count), "a name for every call");

const size_t kSetCells = 1 << 14; // far more slots than Direct3D 9 has, so the table never fills

// FNV-1a over the value, eight bytes a step (a shift folds each product's high bits back in), the rest a byte a
// step: a matrix or a light takes a few steps rather than one for each of its bytes, which the layer's cost a set,
// measured on four-byte values, would not see.
unsigned long long Digest(const void* value, size_t size)
{
    unsigned long long h = 1469598103934665603ULL;
    const unsigned char* bytes = static_cast<const unsigned char*>(value);
    size_t i = 0;
    for (; i + sizeof(h) <= size; i += sizeof(h)) {
        unsigned long long word;
        std::memcpy(&word, bytes + i, sizeof(word));
        h = (h ^ word) * 1099511628211ULL;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
    return h;
}

// A pass's name as one word of the report.
std::string ReportName(const std::wstring& name)
{
    std::string text;
    for (wchar_t c : name) text += (c == L' ' || c < 32 || c > 126) ? '_' : char(c);
    return text;
}

void AddLine(std::string& text, const char* key, double value)
{
    char line[160];
    std::snprintf(line, sizeof(line), "%s %.4f\n", key, value);
    text += line;
}

void AddLine(std::string& text, const char* key, long long value)
{
    char line[160];
    std::snprintf(line, sizeof(line), "%s %lld\n", key, value);
    text += line;
}

} // namespace

const char* DeviceCallName(DeviceCall call)
{
    return unsigned(call) < unsigned(DeviceCall::Count) ? kCallNames[unsigned(call)] : "?";
}

bool IsStateCall(DeviceCall call)
{
    return call == DeviceCall::SetRenderState || call == DeviceCall::SetTextureStageState
            || call == DeviceCall::SetSamplerState;
}

bool IsDeviceMethod(DeviceCall call)
{
    return unsigned(call) < unsigned(DeviceCall::VertexBufferLock);
}

bool IsOwnCall(DeviceCall call)
{
    return call == DeviceCall::D3DXArithmetic;
}

bool IsDrawCall(DeviceCall call)
{
    return call == DeviceCall::DrawPrimitive || call == DeviceCall::DrawIndexedPrimitive
            || call == DeviceCall::DrawPrimitiveUP || call == DeviceCall::DrawIndexedPrimitiveUP;
}

FrameRecorder::FrameRecorder(
        const BenchClock& clock, size_t frameCapacity, const std::wstring& frameEvent, size_t stepWarmUpFrames)
    : m_clock(clock), m_frameEvent(frameEvent), m_frames(frameCapacity), m_allCalls(size_t(DeviceCall::Count), 0),
      m_callsAtAnyDepth(size_t(DeviceCall::Count), 0),
      m_callsInFrames(size_t(DeviceCall::Count), 0), m_redundantInFrames(size_t(DeviceCall::Count), 0),
      m_sets(kSetCells), m_stepWarmUpFrames(stepWarmUpFrames)
{
    m_memoryLimit = frameCapacity / MemorySampleInterval + 2;
    m_memory.reserve(m_memoryLimit);
    m_passes.reserve(MaxPasses);
    m_openPasses.reserve(MaxPasses);
    m_steps.reserve(MaxSteps);
    m_openSteps.reserve(MaxSteps);
    PassIndex(L"other");
}

size_t FrameRecorder::PassIndex(const wchar_t* name)
{
    for (size_t i = 0; i < m_passes.size(); ++i)
        if (m_passes[i].name == name) return i;
    // Past the reserved passes the last one takes the rest.
    if (m_passes.size() == MaxPasses) return MaxPasses - 1;
    PassRecord pass;
    pass.name = name;
    pass.calls.assign(size_t(DeviceCall::Count), 0);
    pass.redundant.assign(size_t(DeviceCall::Count), 0);
    m_passes.push_back(pass);
    return m_passes.size() - 1;
}

size_t FrameRecorder::StepIndex(const wchar_t* name)
{
    for (size_t i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].name == name) return i;
    // Past the reserved steps the last one takes the rest.
    if (m_steps.size() == MaxSteps) return MaxSteps - 1;
    m_steps.push_back(StepRecord());
    m_steps.back().name = name;
    return m_steps.size() - 1;
}

SpanCounts FrameRecorder::Counts() const
{
    SpanCounts counts = m_counts;
    counts.deviceTicks = m_deviceTicks;
    return counts;
}

SpanCounts FrameRecorder::Difference(const SpanCounts& end, const SpanCounts& start)
{
    SpanCounts span;
    span.deviceTicks = end.deviceTicks - start.deviceTicks;
    span.platformCalls = end.platformCalls - start.platformCalls;
    span.arithmeticCalls = end.arithmeticCalls - start.arithmeticCalls;
    span.notedSets = end.notedSets - start.notedSets;
    span.draws = end.draws - start.draws;
    return span;
}

void FrameRecorder::Add(SpanCounts& total, const SpanCounts& part)
{
    total.deviceTicks += part.deviceTicks;
    total.platformCalls += part.platformCalls;
    total.arithmeticCalls += part.arithmeticCalls;
    total.notedSets += part.notedSets;
    total.draws += part.draws;
}

double FrameRecorder::LayerSeconds(
        unsigned long long platformCalls, unsigned long long arithmeticCalls, unsigned long long notedSets) const
{
    return double(platformCalls + arithmeticCalls) * m_layerCost.secondsPerCall
            + double(notedSets) * m_layerCost.secondsPerSet
            + double(arithmeticCalls) * m_layerCost.secondsInsidePerCall;
}

void FrameRecorder::NoteSet(DeviceCall call, unsigned slot, const void* value, size_t size)
{
    const unsigned long long key = ((unsigned long long)(unsigned(call) + 1) << 32) | slot;
    const unsigned long long digest = Digest(value, size);
    size_t cell = size_t((key * 0x9E3779B97F4A7C15ULL) >> 50) & (kSetCells - 1);
    while (m_sets[cell].key != 0 && m_sets[cell].key != key) cell = (cell + 1) & (kSetCells - 1);
    // A set that a device call makes on its own (a nested one) is not the program's.
    m_pendingRedundant = m_callDepth == 0 && m_sets[cell].key == key && m_sets[cell].digest == digest;
    if (m_callDepth == 0 && m_inFrame) {
        ++m_current.notedSets;
        ++m_counts.notedSets;
    }
    m_sets[cell].key = key;
    m_sets[cell].digest = digest;
}

void FrameRecorder::ForgetSets()
{
    std::fill(m_sets.begin(), m_sets.end(), SetCell());
}

void FrameRecorder::EnterDeviceCall(DeviceCall call)
{
    const bool redundant = m_pendingRedundant;
    m_pendingRedundant = false;
    ++m_callsAtAnyDepth[unsigned(call)];
    if (m_callDepth++ > 0) return;
    ++m_allCalls[unsigned(call)];
    m_ownCall = IsOwnCall(call);
    if (m_inFrame) {
        ++m_callsInFrames[unsigned(call)];
        if (m_ownCall) {
            ++m_current.arithmeticCalls;
            ++m_counts.arithmeticCalls;
        } else if (IsDeviceMethod(call)) {
            ++m_current.deviceCalls;
            if (IsStateCall(call)) ++m_current.stateCalls;
            if (IsDrawCall(call)) ++m_current.drawCalls;
        } else {
            ++m_current.otherPlatformCalls;
        }
        if (!m_ownCall) ++m_counts.platformCalls;
        if (IsDrawCall(call)) ++m_counts.draws;
        PassRecord& pass = m_passes[m_openPasses.empty() ? 0 : m_openPasses.back().pass];
        ++pass.calls[unsigned(call)];
        if (IsDrawCall(call)) ++pass.draws;
        if (redundant) {
            ++m_current.redundantCalls;
            ++m_redundantInFrames[unsigned(call)];
            ++pass.redundant[unsigned(call)];
        }
    }
    m_callStart = m_clock.ticks();
}

void FrameRecorder::LeaveDeviceCall()
{
    if (m_callDepth == 0) return;
    if (--m_callDepth == 0) (m_ownCall ? m_arithmeticTicks : m_deviceTicks) += m_clock.ticks() - m_callStart;
}

void FrameRecorder::BeginAside()
{
    // Its calls count as made by a call: neither the frame's nor timed.
    if (m_asideDepth++ == 0) {
        m_asideTimed = m_callDepth == 0;
        m_asideStart = m_clock.ticks();
    }
    ++m_callDepth;
}

void FrameRecorder::EndAside()
{
    if (m_asideDepth == 0) return;
    --m_callDepth;
    if (--m_asideDepth > 0 || !m_asideTimed) return;
    // Inside a device call the call's time holds it; outside, the frame and its open passes begin that much later.
    SetAside(m_clock.ticks() - m_asideStart);
}

void FrameRecorder::SetAside(long long ticks)
{
    m_frameStart += ticks;
    for (OpenPass& open : m_openPasses) open.startTicks += ticks;
    for (OpenStep& open : m_openSteps) open.startTicks += ticks;
}

void FrameRecorder::BeginEvent(const wchar_t* name, unsigned colour)
{
    const long long entry = m_clock.ticks();
    if (!m_inFrame && name && m_frameEvent == name) {
        m_inFrame = true;
        m_frameDepth = m_eventDepth;
        m_current = FrameRecord();
        m_frameDeviceTicksAtStart = m_deviceTicks;
        m_frameArithmeticTicksAtStart = m_arithmeticTicks;
        m_frameStartCounts = Counts();
        m_frameStart = entry;
    } else if (m_inFrame && colour == VELMORA_BENCH_STEP_COLOUR) {
        if (m_openSteps.size() < MaxSteps)
            m_openSteps.push_back(OpenStep {StepIndex(name ? name : L""), m_eventDepth, entry, Counts()});
    } else if (m_inFrame && m_openPasses.size() < MaxPasses) {
        const size_t index = PassIndex(name ? name : L"");
        PassRecord& pass = m_passes[index];
        if (pass.lastFrame != m_frameCount) {
            pass.lastFrame = m_frameCount;
            ++pass.framesRun;
        }
        m_openPasses.push_back(OpenPass {index, m_eventDepth, entry, m_deviceTicks});
    }
    ++m_eventDepth;
    // What the lines above took is the layer's; the span this event opened begins after it.
    SetAside(m_clock.ticks() - entry);
}

void FrameRecorder::EndEvent()
{
    if (m_eventDepth == 0) return;
    const long long entry = m_clock.ticks();
    --m_eventDepth;
    const bool measuredFrame = m_frameCount >= m_stepWarmUpFrames;
    if (!m_openPasses.empty() && m_openPasses.back().depth == m_eventDepth) {
        const OpenPass& open = m_openPasses.back();
        m_passes[open.pass].wallTicks += entry - open.startTicks;
        m_passes[open.pass].deviceTicks += m_deviceTicks - open.startDeviceTicks;
        m_openPasses.pop_back();
    } else if (!m_openSteps.empty() && m_openSteps.back().depth == m_eventDepth) {
        const OpenStep& open = m_openSteps.back();
        StepRecord& step = m_steps[open.step];
        if (measuredFrame) {
            if (step.lastFrame != m_frameCount) {
                step.lastFrame = m_frameCount;
                ++step.framesRun;
            }
            step.wallTicks += entry - open.startTicks;
            const SpanCounts counted = Difference(Counts(), open.startCounts);
            Add(step.counts, counted);
            if (m_openSteps.size() == 1) {
                m_outerSteps.wallTicks += entry - open.startTicks;
                Add(m_outerSteps.counts, counted);
            }
        }
        m_openSteps.pop_back();
    } else if (m_inFrame && m_eventDepth == m_frameDepth) {
        m_current.wallSeconds = Seconds(entry - m_frameStart);
        m_current.deviceSeconds = Seconds(m_deviceTicks - m_frameDeviceTicksAtStart);
        m_current.arithmeticSeconds = Seconds(m_arithmeticTicks - m_frameArithmeticTicksAtStart);
        if (m_frameCount < m_frames.size()) m_frames[m_frameCount] = m_current;
        if (measuredFrame) {
            ++m_stepFrames.framesRun;
            m_stepFrames.wallTicks += entry - m_frameStart;
            Add(m_stepFrames.counts, Difference(Counts(), m_frameStartCounts));
        }
        ++m_frameCount;
        m_inFrame = false;
    }
    // What the lines above took is the layer's: the spans still open leave it out.
    SetAside(m_clock.ticks() - entry);
}

void FrameRecorder::AfterPresent()
{
    if (m_frameCount == 0) return;
    m_latestPresentNs = m_clock.unixNanoseconds();
    if (m_firstSceneFrameNs == 0) m_firstSceneFrameNs = m_latestPresentNs;
    m_latestMemory.frame = m_frameCount;
    m_latestMemory.unixNs = m_latestPresentNs;
    m_latestMemory.bytes = m_clock.workingSetBytes();
    if (m_memory.empty() || m_frameCount - m_memory.back().frame >= MemorySampleInterval) {
        // Room for one sample every interval was reserved; past it the last one moves.
        if (m_memory.size() < m_memoryLimit)
            m_memory.push_back(m_latestMemory);
        else
            m_memory.back() = m_latestMemory;
    }
}

std::string FrameRecorder::Report(size_t warmUpFrames, size_t settlingFrames) const
{
    const size_t kept = KeptFrameCount();
    const size_t first = std::min(warmUpFrames, kept);
    std::vector<double> own, ownWithLayer, arithmetic, arithmeticCalls, allocations, wall, device, calls, states, draws, redundant,
            others;
    for (size_t i = first; i < kept; ++i) {
        const FrameRecord& f = m_frames[i];
        // Our own work: the frame outside the platform's calls, D3DX's
        // arithmetic included, without what the layer added to it.
        const double withLayer = f.wallSeconds - f.deviceSeconds;
        const double layerInArithmetic = f.arithmeticCalls * m_layerCost.secondsInsidePerCall;
        const double layer = LayerSeconds(f.deviceCalls + f.otherPlatformCalls, f.arithmeticCalls, f.notedSets);
        own.push_back(std::max(0.0, withLayer - layer) * 1000.0);
        ownWithLayer.push_back(withLayer * 1000.0);
        arithmetic.push_back(std::max(0.0, f.arithmeticSeconds - layerInArithmetic) * 1000.0);
        arithmeticCalls.push_back(f.arithmeticCalls);
        allocations.push_back(f.allocations);
        wall.push_back(f.wallSeconds * 1000.0);
        device.push_back(f.deviceSeconds * 1000.0);
        calls.push_back(f.deviceCalls);
        states.push_back(f.stateCalls);
        draws.push_back(f.drawCalls);
        redundant.push_back(f.redundantCalls);
        others.push_back(f.otherPlatformCalls);
    }

    std::string text;
    AddLine(text, "frames", static_cast<long long>(m_frameCount));
    AddLine(text, "frames_measured", static_cast<long long>(own.size()));
    AddLine(text, "warm_up_frames", static_cast<long long>(first));
    AddLine(text, "first_scene_frame_unix_ns", m_firstSceneFrameNs);
    AddLine(text, "last_present_unix_ns", m_latestPresentNs);
    const Distribution ownD = Summarise(own), wallD = Summarise(wall);
    AddLine(text, "own_ms_mean", ownD.mean);
    AddLine(text, "own_ms_p95", ownD.p95);
    AddLine(text, "own_ms_max", ownD.max);
    // For reading on a shared machine: the median is the least moved by the
    // frames in which the thread waited for a core.
    AddLine(text, "own_ms_median", NearestRankPercentile(own, 0.5));
    // For reading, not judging: how much of it is D3DX's arithmetic.
    const Distribution arithmeticD = Summarise(arithmetic);
    AddLine(text, "own_arithmetic_ms_mean", arithmeticD.mean);
    AddLine(text, "own_arithmetic_share", ownD.mean > 0.0 ? arithmeticD.mean / ownD.mean : 0.0);
    AddLine(text, "own_arithmetic_calls_per_frame", Summarise(arithmeticCalls).mean);
    const Distribution ownWithLayerD = Summarise(ownWithLayer);
    AddLine(text, "own_with_layer_ms_mean", ownWithLayerD.mean);
    AddLine(text, "own_with_layer_ms_p95", ownWithLayerD.p95);
    AddLine(text, "layer_ns_per_call", m_layerCost.secondsPerCall * 1e9);
    AddLine(text, "layer_ns_inside_call", m_layerCost.secondsInsidePerCall * 1e9);
    AddLine(text, "layer_ns_per_set", m_layerCost.secondsPerSet * 1e9);
    AddLine(text, "clock_ticks_per_second", m_clock.ticksPerSecond);
    AddLine(text, "frame_ms_mean", wallD.mean);
    AddLine(text, "frame_ms_p95", wallD.p95);
    AddLine(text, "device_ms_mean", Summarise(device).mean);
    AddLine(text, "device_calls_per_frame", Summarise(calls).mean);
    AddLine(text, "state_calls_per_frame", Summarise(states).mean);
    AddLine(text, "draw_calls_per_frame", Summarise(draws).mean);
    AddLine(text, "redundant_calls_per_frame", Summarise(redundant).mean);
    AddLine(text, "lock_and_d3dx_calls_per_frame", Summarise(others).mean);
    const Distribution allocationsD = Summarise(allocations);
    AddLine(text, "allocations_per_frame", allocationsD.mean);
    AddLine(text, "allocations_per_frame_max", allocationsD.max);

    if (!m_memory.empty()) {
        // Settled: the first sample a tenth of the way into the run and past the
        // settling frames; in a run too short for them, the last one.
        const size_t settledFrame = std::max(m_frameCount / 10, settlingFrames);
        const MemorySample* settled = &m_memory.front();
        for (const MemorySample& s : m_memory) {
            settled = &s;
            if (s.frame >= settledFrame) break;
        }
        unsigned long long most = 0;
        for (const MemorySample& s : m_memory) most = std::max(most, s.bytes);
        AddLine(text, "working_set_start_kb", static_cast<long long>(m_memory.front().bytes / 1024));
        AddLine(text, "working_set_settled_kb", static_cast<long long>(settled->bytes / 1024));
        AddLine(text, "working_set_settled_frame", static_cast<long long>(settled->frame));
        AddLine(text, "working_set_end_kb", static_cast<long long>(m_latestMemory.bytes / 1024));
        AddLine(text, "working_set_end_frame", static_cast<long long>(m_latestMemory.frame));
        AddLine(text, "working_set_max_kb", static_cast<long long>(std::max(most, m_latestMemory.bytes) / 1024));

        // The trend from the settled sample on: a leak climbs steadily, while the
        // system's own caches go up and down. By frames for the leak rule, by
        // minutes beside it.
        std::vector<double> minutes, frames, kilobytes;
        for (const MemorySample* s = settled; s <= &m_memory.back(); ++s) {
            minutes.push_back(double(s->unixNs - settled->unixNs) / 60e9);
            frames.push_back(double(s->frame));
            kilobytes.push_back(double(s->bytes) / 1024.0);
        }
        if (m_latestMemory.frame > m_memory.back().frame) {
            minutes.push_back(double(m_latestMemory.unixNs - settled->unixNs) / 60e9);
            frames.push_back(double(m_latestMemory.frame));
            kilobytes.push_back(double(m_latestMemory.bytes) / 1024.0);
        }
        AddLine(text, "working_set_trend_kb_per_minute", LeastSquaresSlope(minutes, kilobytes));
        AddLine(text, "working_set_trend_minutes", minutes.back());
        // A run that never reached the settling frames judged nothing.
        const size_t judgedFrames = settled->frame >= settledFrame ? size_t(frames.back()) - settled->frame : 0;
        const double perThousandFrames = LeastSquaresSlope(frames, kilobytes) * 1000.0;
        AddLine(text, "working_set_trend_kb_per_1000_frames", perThousandFrames);
        AddLine(text, "working_set_judged_frames", static_cast<long long>(judgedFrames));
        text += std::string("working_set_verdict ")
                + WorkingSetVerdictWord(JudgeWorkingSet(perThousandFrames, judgedFrames)) + "\n";
        // Five samples across the run, for the eye.
        for (int q = 0; q <= 4; ++q) {
            const MemorySample& s = m_memory[(m_memory.size() - 1) * size_t(q) / 4];
            char key[64];
            std::snprintf(key, sizeof(key), "working_set_at_frame %zu", s.frame);
            AddLine(text, key, static_cast<long long>(s.bytes / 1024));
        }
    }

    // The kinds of call the measured frames made, most frequent first.
    std::vector<std::pair<unsigned long long, unsigned>> kinds;
    for (unsigned c = 0; c < unsigned(DeviceCall::Count); ++c)
        if (m_callsInFrames[c]) kinds.emplace_back(m_callsInFrames[c], c);
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& kind : kinds) {
        const std::string key = std::string("calls_in_frames ") + DeviceCallName(DeviceCall(kind.second));
        AddLine(text, key.c_str(), static_cast<long long>(kind.first));
    }
    for (unsigned c = 0; c < unsigned(DeviceCall::Count); ++c) {
        if (!m_redundantInFrames[c]) continue;
        const std::string key = std::string("redundant_in_frames ") + DeviceCallName(DeviceCall(c));
        AddLine(text, key.c_str(), static_cast<long long>(m_redundantInFrames[c]));
    }

    // Each pass over all frames (the warm-up included): "pass NAME frames-run
    // device-calls redundant draws ms-a-run platform-ms-a-run locks-and-D3DX",
    // then its calls by kind.
    for (const PassRecord& pass : m_passes) {
        unsigned long long calls = 0, redundantCalls = 0, others = 0;
        for (unsigned c = 0; c < unsigned(DeviceCall::Count); ++c) {
            if (IsOwnCall(DeviceCall(c))) continue;
            if (!IsDeviceMethod(DeviceCall(c))) {
                others += pass.calls[c];
                continue;
            }
            calls += pass.calls[c];
            redundantCalls += pass.redundant[c];
        }
        if (calls + others == 0 && pass.framesRun == 0) continue;
        const double runs = pass.framesRun ? double(pass.framesRun) : 1.0;
        char line[256];
        std::snprintf(line, sizeof(line), "pass %s %zu %llu %llu %llu %.4f %.4f %llu\n", ReportName(pass.name).c_str(),
                pass.framesRun, calls, redundantCalls, pass.draws, Seconds(pass.wallTicks) * 1000.0 / runs,
                Seconds(pass.deviceTicks) * 1000.0 / runs, others);
        text += line;
        for (unsigned c = 0; c < unsigned(DeviceCall::Count); ++c) {
            if (!pass.calls[c]) continue;
            std::snprintf(line, sizeof(line), "pass_kind %s %s %llu %llu\n", ReportName(pass.name).c_str(),
                    DeviceCallName(DeviceCall(c)), pass.calls[c], pass.redundant[c]);
            text += line;
        }
    }
    AddStepLines(text);
    return text;
}

void FrameRecorder::AddStepLines(std::string& text) const
{
    // Each step a frame over the frames past the step warm-up: "step NAME frames-run own-ms platform-ms
    // platform-calls draws", then what the frames hold outside the steps, the same figures under "step_outside".
    const size_t frames = m_stepFrames.framesRun;
    AddLine(text, "step_frames", static_cast<long long>(frames));
    if (frames == 0) return;
    const double perFrame = 1.0 / double(frames);
    char line[256];
    auto add = [&](const char* key, const std::string& name, size_t framesRun, long long wallTicks,
                       const SpanCounts& counts) {
        const double own = Seconds(wallTicks - counts.deviceTicks)
                - LayerSeconds(counts.platformCalls, counts.arithmeticCalls, counts.notedSets);
        std::snprintf(line, sizeof(line), "%s%s %zu %.4f %.4f %.1f %.1f\n", key, name.c_str(), framesRun,
                own * 1000.0 * perFrame, Seconds(counts.deviceTicks) * 1000.0 * perFrame,
                double(counts.platformCalls) * perFrame, double(counts.draws) * perFrame);
        text += line;
    };
    for (const StepRecord& step : m_steps)
        add("step ", ReportName(step.name), step.framesRun, step.wallTicks, step.counts);
    // A step inside another is counted in both: the rest is what the frames hold outside the outermost ones.
    add("step_outside", "", frames, m_stepFrames.wallTicks - m_outerSteps.wallTicks,
            Difference(m_stepFrames.counts, m_outerSteps.counts));
}
