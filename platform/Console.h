#pragma once
// What the program says outside its windows: the answers of its command line
// (help, version, an argument refused) and why a second start ended. The text
// goes to standard output or error where the program has them: a terminal, a
// file or a pipe. On Windows the editor is a program without a console of its
// own: started from a console window it writes there (unless the stream is
// redirected, which it keeps), and started from Explorer or a shortcut,
// where nobody would read either stream, it shows the text in its own message
// box instead, when the text is one the user must see.

#include <string>

enum class ConsoleStream { Output, Error };

enum class WithoutConsole {
    ShowBox,  // the text must reach the user: a box shows it
    Drop,     // a remark only (the second start brought the window forward)
};

// Writes text (whole lines) to the stream, or shows it as the stream's box
// (for errors an error box) after the system beep. Returns whether it arrived
// whole; when not, errno says why.
bool SayOnConsole(ConsoleStream stream, const std::string& text, WithoutConsole otherwise = WithoutConsole::ShowBox);
