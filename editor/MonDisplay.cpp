// Showing a record, and choosing it: Previous, Next and the monster number.

#include "colourtext/ColourDisplay.h"
#include "editor/DigitKeys.h"
#include "editor/Monedit.h"
#include "platform/core/Convert.h"

namespace {

void ShowText(const std::string& text, RichEdit& field)
{
    if (text.empty())
        field.SetLine0("");
    else
        ShowColourText(text, field);
}

}  // namespace

// Record numbers start at 1. Current is left alone, and the parameter hides the member Monsters. A
// changed RecNo text fires RecNoChange, which shows the record again; that nested call finds the
// text already equal and ends there.
void TMonedit::ShowMonster(int Number, const TMonsterRoster& Monsters)
{
    const TMonster& monster = Monsters[Number];
    ShowText(monster.Name.Text(), Name);
    Gold.SetText(IntToStr(monster.Gold));
    Strength.SetText(IntToStr(monster.Strength));
    ShowText(monster.Weapon.Text(), Weapon);
    ShowText(monster.Death.Text(), Death);
    Exp_Points.SetText(IntToStr(monster.ExpPoints));
    Hit_Points.SetText(IntToStr(monster.HitPoints));
    Level.SetCaption(IntToStr(LevelOf(Number)));
    RecNo.SetText(IntToStr(Number));
}

void TMonedit::PreviousClick()
{
    // Moving the focus first runs the exit handler of the field being edited, which stores into
    // the old Current. One line later it would overwrite the neighbouring record.
    TabPrevious.SetFocus();
    Current = PreviousRecord(Current);
    ShowMonster(Current, Monsters);
}

void TMonedit::NextClick()
{
    TabNext.SetFocus();
    Current = NextRecord(Current);
    ShowMonster(Current, Monsters);
}

void TMonedit::RecNoKeyPress(char& Key)
{
    if (Key == KeyEscape)
        RecNo.SetText(IntToStr(Current));
    if (Key == KeyEnter)
        Name.SetFocus();
    if (!IsDigitOrBackspace(Key))
        Key = 0;
}

// Shows the typed record at once, while Current waits for RecNoExit. With 131 monsters, 200
// becomes 131 and 007 becomes 7.
void TMonedit::RecNoChange()
{
    if (RecNo.Text().empty() || RecNo.Text() == "0")
        RecNo.SetText("1");
    const int number = StrToInt(RecNo.Text());
    if (number > MonsterCount)
        RecNo.SetText(IntToStr(MonsterCount));
    else if (number < 0)
        RecNo.SetText("1");  // only a pasted sign gets here
    else
        RecNo.SetText(IntToStr(number));
    ShowMonster(StrToInt(RecNo.Text()), Monsters);
}

void TMonedit::RecNoExit()
{
    Current = StrToInt(RecNo.Text());
}
