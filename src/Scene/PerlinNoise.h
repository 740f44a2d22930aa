// Improved Perlin noise in three dimensions: smooth values of about -1 to 1 that are 0 at every whole-number point.
// Drives the small wobbles of scene objects (noise modifiers, the bat flock's drawn positions).
#pragma once

float PerlinNoise(float x, float y, float z);
