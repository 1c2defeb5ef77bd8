#pragma once
// Deterministic value noise on a lattice hashed from a seed: the same picture
// comes out on every machine and at every scale, because it is sampled in
// logical (1x) coordinates.

#include <cstdint>

class Noise {
public:
    explicit Noise(std::uint32_t seed) : seed_(seed) {}

    // Smooth noise in [0, 1] with features about one unit apart.
    double Value(double x, double y) const;
    // Fractal sum of octaves, in [0, 1].
    double Fbm(double x, double y, int octaves) const;
    // Thin bright ridges along the zero lines of the noise: veins and cracks,
    // in [0, 1] (1 on a ridge).
    double Ridge(double x, double y, double sharpness) const;
    // White noise per lattice cell in [0, 1], for grain and speckles.
    double Cell(int x, int y) const;

private:
    std::uint32_t seed_;
};
