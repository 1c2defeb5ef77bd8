// The program's entry point; the start itself is RunMonsterEditor
// (Startup.cpp), which the start-up benchmark runs as well.

#include "editor/Startup.h"

int main(int argc, char** argv)
{
    return RunMonsterEditor(argc, argv);
}
