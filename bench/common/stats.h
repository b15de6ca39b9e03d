/*
 * Median, spread and percentile of a set of samples, each giving 0 when there are too few to tell.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Summaries of repeated measurements.
namespace Stats {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // An even count takes the mean of the middle two: {1, 2, 4, 9} gives (2 + 4) / 2 = 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Standard deviation over the mean, in per cent.
inline double cvPercent(const std::vector<double>& v)
{
    if (v.size() < 2)
        return 0;
    double mean = 0;
    for (const double x : v)
        mean += x;
    mean /= double(v.size());
    double var = 0;
    for (const double x : v)
        var += (x - mean) * (x - mean);
    var /= double(v.size() - 1);
    return mean > 0 ? 100 * std::sqrt(var) / mean : 0;
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The nearest sample, not an interpolated one: p = 90 over 11 values gives size_t(9.5), so
    // index 9.
    const size_t i = std::min(v.size() - 1, size_t(p / 100 * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace Stats
