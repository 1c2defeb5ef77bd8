#pragma once
// The five commands of vmobs. Each puts its result into out (which main
// writes to standard output), its warnings and errors on standard error, and
// returns the exit status.

#include "platform/core/Errors.h"
#include "vmobs/CommandLine.h"

ExitStatus RunExport(const Invocation& invocation, std::string& out);
ExitStatus RunImport(const Invocation& invocation, std::string& out);
ExitStatus RunCheck(const Invocation& invocation, std::string& out);
ExitStatus RunDiff(const Invocation& invocation, std::string& out);
ExitStatus RunShow(const Invocation& invocation, std::string& out);

// "vmobs: " and the text on standard error.
void SayError(const std::string& text);
// "File not found", "File access denied", or "I/O error 28 (No space left on
// device)": the editor's texts, the system's words after the number, then
// what became of the file.
std::string Explained(const EInOutError& e);
