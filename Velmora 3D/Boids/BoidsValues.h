// The bat flock's tuning values, "Boids.": the area it flies in, how many bats each graphics quality flies, their
// wing beat, the flock's steps per frame, the steering weights every bat gets, the noise of their paths and the two
// debug drawings.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

struct BoidsValues : TuningControl::CValueSet {
    BoidsValues() : CValueSet("Boids") { }

    TuningControl::CVector<3> areaPosition {this, "Boids.AreaPosition.", "xyz"};
    TuningControl::CVector<3> areaDimension {this, "Boids.AreaDimension.", "xyz"};
    // The bats at graphics quality 0 to 4.
    TuningControl::CNumber batCounts[5] = {{this, "Boids.NumBoids_1"}, {this, "Boids.NumBoids_2"},
            {this, "Boids.NumBoids_3"}, {this, "Boids.NumBoids_4"}, {this, "Boids.NumBoids_5"}};
    TuningControl::CNumber wingBeatMin {this, "Boids.WingWaveSpeed.Min"};
    TuningControl::CNumber wingBeatMax {this, "Boids.WingWaveSpeed.Max"};
    // The flock's switches are on at any value above 0, as the flock has always read them.
    TuningControl::CSwitch smoothedUpdate {this, "Boids.SetUsageSmoothedUpdate", TuningControl::CSwitch::On::AboveZero};
    TuningControl::CNumber maxUpdateDelta {this, "Boids.MaxUpdateDelta"};
    TuningControl::CNumber maxUpdates {this, "Boids.MaxUpdates"};
    TuningControl::CNumber centerOfMassFactor {this, "Boids.SetToAll.CenterOfMassFactor"};
    // Our flocking has no rule for it to drive; the console lists it all the same.
    TuningControl::CNumber flockSpeedFactor {this, "Boids.SetToAll.FlockSpeedFactor"};
    TuningControl::CNumber collisionFactor {this, "Boids.SetToAll.CollisionFactor"};
    TuningControl::CNumber collisionCheckRadius {this, "Boids.SetToAll.CollisionCheckRadius"};
    TuningControl::CNumber areaDimensionsFactor {this, "Boids.SetToAll.AreaDimensionsFactor"};
    TuningControl::CNumber flockDirectionFactor {this, "Boids.SetToAll.FlockDirectionFactor"};
    TuningControl::CNumber flockDirectionCheckRadius {this, "Boids.SetToAll.FlockDirectionCheckRadius"};
    TuningControl::CNumber zAxisMovementFactor {this, "Boids.SetToAll.ZAxizMovementFactor"};
    TuningControl::CNumber obstacleCheckDistance {this, "Boids.SetToAll.ObstacleCheckDistance"};
    TuningControl::CNumber obstacleCorrectionFactor {this, "Boids.SetToAll.ObstacleCorrectionFactor"};
    TuningControl::CNumber speed {this, "Boids.SetToAll.Speed"};
    TuningControl::CNumber scale {this, "Boids.SetToAll.Scale"};
    TuningControl::CVector<3> noiseScale {this, "Boids.Noise.Scale.", "xyz"};
    TuningControl::CVector<3> noiseFrequency {this, "Boids.Noise.Frequency.", "xyz"};
    TuningControl::CSwitch drawArea {this, "Boids.RenderAreaBoundingBox", TuningControl::CSwitch::On::AboveZero};
    TuningControl::CSwitch drawObstacles {this, "Boids.DrawObstacles", TuningControl::CSwitch::On::AboveZero};
};
