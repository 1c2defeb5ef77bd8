#pragma once
// One monster as a terminal shows it: a heading with its number and level,
// then its fields under the editor's captions. Its texts come either in the
// game's colours, as ANSI escape sequences of the 16-colour palette, or as
// plain text with the colour codes taken out.

#include "roster/Monster.h"

#include <string>

enum class Colouring { Plain, Ansi };

// UTF-8, one line a field, control characters written as \xNN.
std::string ShowMonsterText(const TMonster& monster, int number, Colouring colouring);
