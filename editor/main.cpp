// The program's entry point; the start itself is RunMonsterEditor
// (Startup.cpp), which the start-up benchmark runs as well.

#include "editor/CommandLine.h"
#include "editor/Startup.h"

int main(int argc, char** argv)
{
    if (auto code = HandleCommandLine(argc, argv))
        return *code;
    return RunMonsterEditor(argc, argv);
}
