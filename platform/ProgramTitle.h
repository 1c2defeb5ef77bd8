#pragma once
// The program's title: the executable's base name. The caption of the error
// box and the name of the one-copy lock; also before the toolkit starts.

#include <string>

std::string ProgramTitle();
