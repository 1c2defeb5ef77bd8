#include "platform/core/Errors.h"

#include <cerrno>
#include <new>

EInOutError::EInOutError(int errorCode)
    : EPlatformError(MessageFor(errorCode)), errorCode_(errorCode)
{
}

EInOutError::EInOutError(int errorCode, const std::string& consequence)
    : EPlatformError(MessageFor(errorCode) + consequence), errorCode_(errorCode)
{
}

std::string EInOutError::MessageFor(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case EACCES:
    case EPERM:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

std::string ErrorText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory";
    return error.what();
}
