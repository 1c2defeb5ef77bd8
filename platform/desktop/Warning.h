#pragma once
// A line on standard error for what the program works around and goes on:
// a one-copy guard it runs without, a folder it falls back from.

#include <string>

void Warn(const std::string& what);
