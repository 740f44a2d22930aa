#pragma once

// The figures the benchmark prints from its per-frame measurements: means and
// nearest-rank percentiles, and the trend of a series.
#include <cstddef>
#include <vector>

struct Distribution {
    size_t count = 0;
    double mean = 0.0;
    double p95 = 0.0;
    double max = 0.0;
};

// The nearest-rank percentile: the smallest value that at least the given
// fraction (0..1) of the values do not exceed; 0 for no values.
double NearestRankPercentile(std::vector<double> values, double fraction);

Distribution Summarise(const std::vector<double>& values);

// The slope of the least-squares line through the points (x[i], y[i]); 0 for
// fewer than two points or when every x is the same.
double LeastSquaresSlope(const std::vector<double>& x, const std::vector<double>& y);
