/*
 * Builds I/O exceptions that pair an errno value with a message, and words exceptions for display.
 * The public routes differ in what they start from: an errno value, whose text MessageFor looks
 * up, a system code through OfSystem, or a finished text through Worded. On Windows the two kinds
 * of code are translated by ErrnoOf and SystemCodeOf, and the wording hangs on the system code.
 * Elsewhere both are the same number and the wording hangs on errno.
 */
#include "platform/core/Errors.h"

#include <cerrno>
#include <new>

#ifdef _WIN32
#include <windows.h>
#endif

EInOutError::EInOutError(int errorCode)
    : EPlatformError(MessageFor(errorCode)), errorCode_(errorCode)
{
}

EInOutError::EInOutError(int errorCode, const std::string& consequence)
    : EPlatformError(MessageFor(errorCode) + consequence), errorCode_(errorCode)
{
}

// The WholeText tag only selects this overload; without it the text would be appended to the
// standard message.
EInOutError::EInOutError(int errorCode, const std::string& text, WholeText)
    : EPlatformError(text), errorCode_(errorCode)
{
}

EInOutError EInOutError::Worded(int errorCode, const std::string& text)
{
    return EInOutError(errorCode, text, WholeText{});
}

#ifdef _WIN32

// Several system codes share one errno value, so SystemCodeOf cannot always give back the code
// that came in here.
int EInOutError::ErrnoOf(unsigned long systemCode)
{
    switch (systemCode) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_LOCK_VIOLATION:
        return EWOULDBLOCK;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

unsigned long EInOutError::SystemCodeOf(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    // Windows refuses to open a directory as a file with its access error.
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EWOULDBLOCK:
        return ERROR_LOCK_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EPIPE:
        return ERROR_NO_DATA;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string EInOutError::MessageForSystem(unsigned long systemCode)
{
    switch (systemCode) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "File not found";
    case ERROR_ACCESS_DENIED:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(systemCode);
    }
}

EInOutError EInOutError::OfSystem(unsigned long systemCode)
{
    // The text is taken from the system code before detail is lost: ERROR_SHARING_VIOLATION (32)
    // reads "I/O error 32", but by way of EACCES it would read "File access denied".
    return EInOutError(ErrnoOf(systemCode), MessageForSystem(systemCode), WholeText{});
}

std::string EInOutError::MessageFor(int errorCode)
{
    // The number shown is the Windows one: ENOSPC becomes ERROR_DISK_FULL and reads "I/O error
    // 112".
    return MessageForSystem(SystemCodeOf(errorCode));
}

#else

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

int EInOutError::ErrnoOf(unsigned long systemCode)
{
    return int(systemCode);
}

unsigned long EInOutError::SystemCodeOf(int errorCode)
{
    return static_cast<unsigned long>(errorCode);
}

std::string EInOutError::MessageForSystem(unsigned long systemCode)
{
    // Here MessageFor holds the wording and this function leans on it, the reverse of the Windows
    // half; a call back from MessageFor would never end.
    return MessageFor(ErrnoOf(systemCode));
}

EInOutError EInOutError::OfSystem(unsigned long systemCode)
{
    return EInOutError(ErrnoOf(systemCode));
}

#endif

std::string ErrorText(const std::exception& error)
{
    // The cast also matches classes derived from bad_alloc, whose what() text depends on the
    // standard library.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory";
    return error.what();
}
