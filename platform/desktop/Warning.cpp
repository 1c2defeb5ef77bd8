/*
 * Writes one line to standard error, adding the newline itself.
 */
#include "platform/desktop/Warning.h"

#include <cstdio>

void Warn(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
}
