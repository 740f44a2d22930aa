// Means and nearest-rank percentiles of the benchmark's per-frame figures, and
// the trend of its working-set samples.
#include "BenchFigures.h"

#include <algorithm>
#include <cmath>

// Taken by value because the selection reorders the elements; the caller's series keeps its order.
double NearestRankPercentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0.0;
    fraction = std::min(1.0, std::max(0.0, fraction));
    // Rank 1 is the smallest value; the rank covers at least the fraction.
    size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    // A fraction of 0 gives rank 0, and rank - 1 would then wrap around. For 10 values, 0.95 gives
    // ceil(9.5) = 10, the largest.
    rank = std::max<size_t>(rank, 1);
    // Only the element at rank - 1 has to land in its sorted place, so a full sort is not needed.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank - 1), values.end());
    return values[rank - 1];
}

Distribution Summarise(const std::vector<double>& values)
{
    Distribution d;
    d.count = values.size();
    if (values.empty()) return d;
    double sum = 0.0;
    // Starting from the first value rather than 0 keeps the maximum right when all values are
    // negative.
    d.max = values.front();
    for (double v : values) {
        sum += v;
        d.max = std::max(d.max, v);
    }
    d.mean = sum / static_cast<double>(values.size());
    d.p95 = NearestRankPercentile(values, 0.95);
    return d;
}

double LeastSquaresSlope(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    if (n < 2) return 0.0;
    double meanX = 0.0, meanY = 0.0;
    for (size_t i = 0; i < n; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double covariance = 0.0, variance = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Both sums stay undivided, since the count cancels in the quotient: x 0, 1, 2 with y 1,
        // 3, 5 gives 4 / 2 = 2.
        covariance += (x[i] - meanX) * (y[i] - meanY);
        variance += (x[i] - meanX) * (x[i] - meanX);
    }
    return variance > 0.0 ? covariance / variance : 0.0;
}
