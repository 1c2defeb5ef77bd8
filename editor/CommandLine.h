#pragma once
// The command line. The editor takes no settings; it answers only the two
// flags that users expect of any program, --help and --version, and it does
// so before the toolkit starts, so that neither opens a window or needs a
// display. The toolkit's own options (Application::ToolkitOptions: Qt's
// -platform, -display, -style and the like; none on Windows) pass on to the
// toolkit; any other argument is refused.

#include "platform/SingleInstance.h"

#include <optional>
#include <string>

// Returns the exit code when the program ends here: 0 after --help or
// --version, 2 (with a one-line message on standard error) for an argument
// the editor does not take or for help or version text that standard output
// did not take whole. Returns nothing when the editor is to start.
std::optional<int> HandleCommandLine(int argc, const char* const* argv);

// Tells the user at the terminal why a second start ended without a window,
// and only what the running copy did: brought its window forward, asked the
// desktop to (which may refuse), or neither.
void ReportHandedOver(SingleInstanceGuard::Forward outcome);

// Tells the user why the window cannot open: there is no display (the reason
// names the one that failed).
void ReportNoDisplay(const std::string& reason);
