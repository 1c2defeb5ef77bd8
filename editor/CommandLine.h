#pragma once
// The command line. The editor takes no settings; it answers only the two
// flags that users expect of any program, --help and --version, and it does
// so before the toolkit starts, so that neither opens a window or needs a
// display. The toolkit's own options (-platform, -display, -style and the
// like) pass on to the toolkit; any other argument is refused.

#include <optional>

// Returns the exit code when the program ends here: 0 after --help or
// --version, 2 (with a one-line message on standard error) for an argument
// the editor does not take or for help or version text that standard output
// did not take whole. Returns nothing when the editor is to start.
std::optional<int> HandleCommandLine(int argc, const char* const* argv);

// Tells the user at the terminal why a second start ended without a window.
void ReportHandedOver();
