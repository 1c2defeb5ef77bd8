#pragma once
// Reproducible random bytes for test files: the same seed gives the same
// bytes on every run, so a failing case can be run again as it was.

#include <QByteArray>

#include <random>

inline QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 engine(seed);
    QByteArray bytes(size, '\0');
    for (auto& b : bytes)
        b = char(engine() & 0xFF);
    return bytes;
}
