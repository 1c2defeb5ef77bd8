/*
 * Hashes lattice points into repeatable values and builds noise from them in layers: Value blends
 * the four cells around a point, Fbm sums ever finer octaves of Value, and Ridge folds Fbm into
 * thin lines.
 */
#include "art/gen/Noise.h"

#include <cmath>

namespace {

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

}  // namespace

double Noise::Cell(int x, int y) const
{
    std::uint32_t h = seed_ * 0x9E3779B9u;
    h ^= std::uint32_t(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= std::uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double Noise::Value(double x, double y) const
{
    // floor, unlike a cast, keeps the fraction in 0 to 1 below zero: -0.3 gives cell -1 and 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double top = Cell(ix, iy) + (Cell(ix + 1, iy) - Cell(ix, iy)) * tx;
    const double bottom = Cell(ix, iy + 1) + (Cell(ix + 1, iy + 1) - Cell(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

double Noise::Fbm(double x, double y, int octaves) const
{
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted so that lattice points do not line up.
        sum += weight * Value(x + i * 17.31, y - i * 11.73);
        total += weight;
        weight *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    // Dividing by the summed weights keeps the result in [0, 1]; octaves must be at least 1.
    return sum / total;
}

double Noise::Ridge(double x, double y, double sharpness) const
{
    // With sharpness 9 the result is 0 once |n| reaches 1/9; 0.05 gives 0.55 cubed, about 0.17.
    const double n = Fbm(x, y, 4) * 2.0 - 1.0;
    return std::pow(1.0 - std::min(1.0, std::abs(n) * sharpness), 3.0);
}
