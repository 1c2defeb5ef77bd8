#pragma once
// The two kinds of error that the program's routines raise. Nothing here knows
// about widgets: the file routines and the conversions throw these, and the
// window layer's default error handler shows what() in the standard error box.

#include <stdexcept>
#include <string>

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed open, read, write, rename or close. The text is the one a game
// operator sees: "File not found", "File access denied" or "I/O error %d".
class EInOutError : public EPlatformError {
public:
    explicit EInOutError(int errorCode);
    // The standard text for errorCode followed by what became of the file.
    EInOutError(int errorCode, const std::string& consequence);
    int ErrorCode() const noexcept { return errorCode_; }

    // The message for an errno value, without raising anything.
    static std::string MessageFor(int errorCode);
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
