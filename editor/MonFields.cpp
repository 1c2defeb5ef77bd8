// The seven fields of the record: numbers and coloured texts.

#include "editor/Monedit.h"

void TMonedit::NameKeyPress(char&) {}
void TMonedit::NameEnter() {}
void TMonedit::NameExit() {}

void TMonedit::Hit_PointsKeyPress(char&) {}
void TMonedit::Hit_PointsChange() {}
void TMonedit::Hit_PointsEnter() {}
void TMonedit::Hit_PointsExit() {}

void TMonedit::Exp_PointsKeyPress(char&) {}
void TMonedit::Exp_PointsChange() {}
void TMonedit::Exp_PointsEnter() {}
void TMonedit::Exp_PointsExit() {}

void TMonedit::WeaponKeyPress(char&) {}
void TMonedit::WeaponEnter() {}
void TMonedit::WeaponExit() {}

void TMonedit::StrengthKeyPress(char&) {}
void TMonedit::StrengthChange() {}
void TMonedit::StrengthEnter() {}
void TMonedit::StrengthExit() {}

void TMonedit::GoldKeyPress(char&) {}
void TMonedit::GoldChange() {}
void TMonedit::GoldEnter() {}
void TMonedit::GoldExit() {}

void TMonedit::DeathKeyPress(char&) {}
void TMonedit::DeathEnter() {}
void TMonedit::DeathExit() {}
