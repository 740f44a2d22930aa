// The layer's cost per call, timed on a scratch recorder: batches of empty
// timed calls (and of noted sets) inside a frame of their own, where all that
// is not inside the calls is the layer's. The median batch, so a moment the
// thread lost its core does not count.
#include "LayerCost.h"

#include "FrameRecorder.h"

#include <algorithm>
#include <vector>

namespace {

const wchar_t kCalibration[] = L"layer cost";
const unsigned kCallsPerBatch = 1000;
const unsigned kBatches = 9;

struct BatchSeconds {
    double outside; // a call, outside the calls
    double inside;  // a call, inside them
};

BatchSeconds SecondsPerCall(FrameRecorder& recorder, bool noteSets)
{
    recorder.BeginEvent(kCalibration);
    for (unsigned i = 0; i < kCallsPerBatch; ++i) {
        // A new value each time, as a frame's sets mostly are.
        if (noteSets) recorder.NoteSet(DeviceCall::SetRenderState, i & 255u, &i, sizeof(i));
        const DeviceCallTimer timer(recorder, DeviceCall::SetRenderState);
    }
    recorder.EndEvent();
    const FrameRecord& frame = recorder.Frame(recorder.KeptFrameCount() - 1);
    return {(frame.wallSeconds - frame.deviceSeconds) / kCallsPerBatch, frame.deviceSeconds / kCallsPerBatch};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

LayerCost MeasureLayerCost(const BenchClock& clock)
{
    FrameRecorder recorder(clock, 2 * kBatches, kCalibration);
    std::vector<double> calls, insides, sets;
    for (unsigned batch = 0; batch < kBatches; ++batch) {
        const BatchSeconds call = SecondsPerCall(recorder, false);
        calls.push_back(call.outside);
        insides.push_back(call.inside);
        sets.push_back(SecondsPerCall(recorder, true).outside);
    }
    LayerCost cost;
    cost.secondsPerCall = std::max(0.0, Median(calls));
    cost.secondsInsidePerCall = std::max(0.0, Median(insides));
    cost.secondsPerSet = std::max(0.0, Median(sets) - cost.secondsPerCall);
    return cost;
}
