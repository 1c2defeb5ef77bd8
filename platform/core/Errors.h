#pragma once
// The two kinds of error that the program's routines raise. Nothing here knows
// about widgets: the file routines and the conversions throw these, and the
// window layer's default error handler shows what() in the standard error box.

#include <exception>
#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed open, read, write, rename or close. The text is the one a game
// operator sees: "File not found", "File access denied" or "I/O error %d".
// The code is an errno value on every system, so that the callers can tell
// one failure from another alike; on Windows the text carries the number
// that Windows itself gave (or, for an errno raised by our own code, the
// Windows error of the same meaning).
class EInOutError : public EPlatformError {
public:
    explicit EInOutError(int errorCode);
    // The standard text for errorCode followed by what became of the file.
    EInOutError(int errorCode, const std::string& consequence);
    int ErrorCode() const noexcept { return errorCode_; }

    // The message for an errno value, without raising anything.
    static std::string MessageFor(int errorCode);
    // A failure that the system reported: GetLastError() on Windows, whose
    // number is the one the text gives; errno on POSIX systems, where this
    // is EInOutError(systemCode).
    static EInOutError OfSystem(unsigned long systemCode);
    // The errno value of a system error, and the system error of an errno
    // value: Windows' own numbers there, the same number on POSIX systems.
    static int ErrnoOf(unsigned long systemCode);
    static unsigned long SystemCodeOf(int errorCode);
    // The text for a system error number.
    static std::string MessageForSystem(unsigned long systemCode);
    // An error whose system text would not tell the operator what happened:
    // text is the whole message.
    static EInOutError Worded(int errorCode, const std::string& text);

private:
    struct WholeText {};
    EInOutError(int errorCode, const std::string& text, WholeText);

    int errorCode_;
};

// A text that does not convert to a number, for example
// "'abc' is not a valid integer value".
class EConvertError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// The text that a person is shown for an error: the text of one of ours as
// it was raised, and "Out of memory" when memory ran out (std::bad_alloc,
// whose own text is the C++ library's). The window layer's error box and
// vmobs both say it through this.
std::string ErrorText(const std::exception& error);
