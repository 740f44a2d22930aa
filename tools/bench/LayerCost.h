#pragma once

// What the counting layer's own bookkeeping adds to a frame outside the calls
// it times: reading the clock, counting, and noting what a set call sets.
// Measured once at load on the layer's own clock, so the frame's "own" figure
// can leave it out and be the program's code alone.
struct BenchClock;

struct LayerCost {
    double secondsPerCall = 0.0; // a timed call: device method, lock or D3DX
    double secondsPerSet = 0.0;  // noting a set call's value, on top of its timing
};

LayerCost MeasureLayerCost(const BenchClock& clock);
