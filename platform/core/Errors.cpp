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

EInOutError::EInOutError(int errorCode, const std::string& text, WholeText)
    : EPlatformError(text), errorCode_(errorCode)
{
}

EInOutError EInOutError::Worded(int errorCode, const std::string& text)
{
    return EInOutError(errorCode, text, WholeText{});
}

#ifdef _WIN32

// The numbers of winerror.h that the file code meets; <windows.h> stays out
// of a header that every caller includes.
namespace {
enum : unsigned long {
    WinFileNotFound = 2,
    WinPathNotFound = 3,
    WinAccessDenied = 5,
    WinInvalidHandle = 6,
    WinNotEnoughMemory = 8,
    WinWriteProtect = 19,
    WinGenFailure = 31,
    WinSharingViolation = 32,
    WinLockViolation = 33,
    WinHandleDiskFull = 39,
    WinFileExists = 80,
    WinInvalidParameter = 87,
    WinDiskFull = 112,
    WinInvalidName = 123,
    WinAlreadyExists = 183,
    WinFilenameTooLong = 206,
    WinFileTooLarge = 223,
    WinNoData = 232,
    WinDirectory = 267,
};
} // namespace

int EInOutError::ErrnoOf(unsigned long systemCode)
{
    switch (systemCode) {
    case WinFileNotFound:
    case WinPathNotFound:
    case WinInvalidName:
        return ENOENT;
    case WinDirectory:
        return ENOTDIR;
    case WinAccessDenied:
    case WinWriteProtect:
    case WinSharingViolation:
        return EACCES;
    case WinLockViolation:
        return EWOULDBLOCK;
    case WinFileExists:
    case WinAlreadyExists:
        return EEXIST;
    case WinDiskFull:
    case WinHandleDiskFull:
        return ENOSPC;
    case WinFileTooLarge:
        return EFBIG;
    case WinNoData:
        return EPIPE;
    case WinInvalidHandle:
        return EBADF;
    case WinNotEnoughMemory:
        return ENOMEM;
    case WinInvalidParameter:
        return EINVAL;
    case WinFilenameTooLong:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

unsigned long EInOutError::SystemCodeOf(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return WinFileNotFound;
    case ENOTDIR:
        return WinPathNotFound;
    // Windows refuses to open a directory as a file with its access error.
    case EACCES:
    case EPERM:
    case EISDIR:
        return WinAccessDenied;
    case EWOULDBLOCK:
        return WinLockViolation;
    case EEXIST:
        return WinFileExists;
    case ENOSPC:
        return WinDiskFull;
    case EFBIG:
        return WinFileTooLarge;
    case EPIPE:
        return WinNoData;
    case EBADF:
        return WinInvalidHandle;
    case ENOMEM:
        return WinNotEnoughMemory;
    case EINVAL:
        return WinInvalidParameter;
    case ENAMETOOLONG:
        return WinFilenameTooLong;
    default:
        return WinGenFailure;
    }
}

std::string EInOutError::MessageForSystem(unsigned long systemCode)
{
    switch (systemCode) {
    case WinFileNotFound:
    case WinPathNotFound:
        return "File not found";
    case WinAccessDenied:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(systemCode);
    }
}

EInOutError EInOutError::OfSystem(unsigned long systemCode)
{
    return EInOutError(ErrnoOf(systemCode), MessageForSystem(systemCode), WholeText{});
}

std::string EInOutError::MessageFor(int errorCode)
{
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

#endif

std::string ErrorText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory";
    return error.what();
}
