#include "platform/core/Errors.h"

#include <cerrno>

EInOutError::EInOutError(int errorCode)
    : EPlatformError(MessageFor(errorCode)), errorCode_(errorCode)
{
}

EInOutError::EInOutError(int errorCode, const std::string& consequence)
    : EPlatformError(MessageFor(errorCode) + consequence), errorCode_(errorCode)
{
}

EInOutError::EInOutError(int errorCode, const std::string& text, WholeText)
    : EPlatformError(text), errorCode_(errorCode)
{
}

EInOutError EInOutError::Worded(int errorCode, const std::string& text)
{
    return EInOutError(errorCode, text, WholeText{});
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
