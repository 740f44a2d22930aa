#pragma once

// What the counting layer's own bookkeeping adds to a frame outside the calls
// it times (reading the clock, counting, noting what a set call sets) and
// inside them (a clock read's worth, which counts for the calls whose time is
// our own). Measured once at load on the layer's own clock, so the frame's
// "own" figure can leave it out and be the program's code alone.
struct BenchClock;

struct LayerCost {
    double secondsPerCall = 0.0; // a timed call: device method, lock or D3DX
    double secondsInsidePerCall = 0.0; // of an empty timed call, between its clock reads
    double secondsPerSet = 0.0;  // noting a set call's value, on top of its timing
};

LayerCost MeasureLayerCost(const BenchClock& clock);
