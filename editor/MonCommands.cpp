// The picture commands, their focus proxies, the close check and the About
// hot area.

#include "editor/Monedit.h"

void TMonedit::TabSaveEnter() {}
void TMonedit::TabSaveExit() {}
void TMonedit::TabSaveKeyPress(char&) {}
void TMonedit::TabnosaveEnter() {}
void TMonedit::TabnosaveExit() {}
void TMonedit::TabnosaveKeyPress(char&) {}
void TMonedit::TabPreviousEnter() {}
void TMonedit::TabPreviousExit() {}
void TMonedit::TabPreviousKeyPress(char&) {}
void TMonedit::TabNextEnter() {}
void TMonedit::TabNextExit() {}
void TMonedit::NextKeyPress(char&) {}
void TMonedit::TabOnemonEnter() {}
void TMonedit::TabOnemonExit() {}
void TMonedit::TabOnemonKeyPress(char&) {}
void TMonedit::TabAllmonEnter() {}
void TMonedit::TabAllmonExit() {}
void TMonedit::TabAllmonKeyPress(char&) {}

void TMonedit::QuitandSaveClick() {}
void TMonedit::QuitClick() {}
void TMonedit::FormCloseQuery(bool&) {}
void TMonedit::DefaultMonsterClick() {}
void TMonedit::AllDefaultClick() {}
void TMonedit::AboutClick() {}
