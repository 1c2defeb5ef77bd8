#pragma once
// Standard output, where every command's result goes. A failed write is the
// output's failure, not that of any file the command read: it raises
// EOutputError, which vmobs reports as "standard output: I/O error N".

#include "platform/core/Errors.h"

#include <string_view>

class EOutputError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// Writes all of bytes to standard output. Raises EOutputError.
void WriteStandardOutput(std::string_view bytes);
