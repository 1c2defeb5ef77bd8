#pragma once
// The program's start, from the toolkit's start to the end of the event loop:
// what main() runs, and what the start-up benchmark runs.

// One copy per user; the editor window loading the monsters; after the
// window's first frame is on the screen, the About box over it; then the
// event loop until the window closes. Returns the program's exit status.
int RunMonsterEditor(int argc, char** argv);
