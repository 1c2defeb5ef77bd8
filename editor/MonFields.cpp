// The seven fields of the record: four numbers and three coloured texts.
//
// A field's content reaches record Current only when the field loses the
// focus; until then Esc brings the stored value back.

#include "colourtext/ColourCodes.h"
#include "editor/DigitKeys.h"
#include "editor/Monedit.h"
#include "platform/core/Convert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace {

// The field that the Enter key moves to: the next one down the screen, and
// from Death back to Name.
Control& NextOnEnter(TMonedit& window, const Control& field)
{
    const std::array<Control*, 7> screenOrder{&window.Name,     &window.Hit_Points, &window.Exp_Points,
                                              &window.Weapon,   &window.Strength,   &window.Gold,
                                              &window.Death};
    const auto at = std::find(screenOrder.begin(), screenOrder.end(), &field);
    return *screenOrder[std::size_t(at - screenOrder.begin() + 1) % screenOrder.size()];
}

// Numbers.

void NumberKeyPress(TMonedit& window, Edit& field, std::int32_t stored, char& key)
{
    if (key == KeyEscape)
        field.SetText(IntToStr(stored));
    if (key == KeyEnter)
        NextOnEnter(window, field).SetFocus();
    if (!IsDigitOrBackspace(key))
        key = 0;
}

// Keeps the text a plain decimal number not above MaxStat. Each SetText that
// changes the text runs this step again, one level deep.
void NumberChange(Edit& field)
{
    if (field.Text().empty())
        field.SetText("0");
    if (StrToFloat(field.Text()) <= double(MaxStat))
        field.SetText(IntToStr(StrToInt(field.Text())));
    else
        field.SetText(IntToStr(MaxStat));
}

void NumberEnter(Edit& field)
{
    field.SetSelLength(0);
    field.SetSelStart(0);
}

void NumberExit(TMonedit& window, const Edit& field, std::int32_t& stored)
{
    stored = StrToInt(field.Text());
    window.RosterStored();
}

// Coloured texts: raw coded text in BaseColour while focused.

void TextEnter(RichEdit& field, const std::string& stored)
{
    field.SetLine0(stored);
    field.SelectAll();
    field.SetSelColour(BaseColour);
    field.SetSelLength(0);
    field.SetSelStart(0);
}

// Stores line 0, cut at the record's capacity, then shows the record again:
// the field left turns back to colours.
template <int Capacity>
void TextExit(TMonedit& window, const RichEdit& field, ShortString<Capacity>& stored)
{
    stored.Assign(field.Line0());
    window.RosterStored();
    window.ShowMonster(window.Current, window.Monsters);
}

void MoveOnEnterKey(TMonedit& window, const RichEdit& field, char& key)
{
    if (key != KeyEnter)
        return;
    NextOnEnter(window, field).SetFocus();
    key = 0;
}

void RevertOnEscape(RichEdit& field, const std::string& stored, char& key)
{
    if (key != KeyEscape)
        return;
    field.SetLine0(stored);
    key = 0;
}

}  // namespace

void TMonedit::NameKeyPress(char& Key)
{
    RevertOnEscape(Name, Monsters[Current].Name.Text(), Key);
    MoveOnEnterKey(*this, Name, Key);
}

void TMonedit::NameEnter() { TextEnter(Name, Monsters[Current].Name.Text()); }
void TMonedit::NameExit() { TextExit(*this, Name, Monsters[Current].Name); }

void TMonedit::Hit_PointsKeyPress(char& Key) { NumberKeyPress(*this, Hit_Points, Monsters[Current].HitPoints, Key); }
void TMonedit::Hit_PointsChange() { NumberChange(Hit_Points); }
void TMonedit::Hit_PointsEnter() { NumberEnter(Hit_Points); }
void TMonedit::Hit_PointsExit() { NumberExit(*this, Hit_Points, Monsters[Current].HitPoints); }

void TMonedit::Exp_PointsKeyPress(char& Key) { NumberKeyPress(*this, Exp_Points, Monsters[Current].ExpPoints, Key); }
void TMonedit::Exp_PointsChange() { NumberChange(Exp_Points); }
void TMonedit::Exp_PointsEnter() { NumberEnter(Exp_Points); }
void TMonedit::Exp_PointsExit() { NumberExit(*this, Exp_Points, Monsters[Current].ExpPoints); }

void TMonedit::WeaponKeyPress(char& Key)
{
    MoveOnEnterKey(*this, Weapon, Key);
    RevertOnEscape(Weapon, Monsters[Current].Weapon.Text(), Key);
}

void TMonedit::WeaponEnter() { TextEnter(Weapon, Monsters[Current].Weapon.Text()); }
void TMonedit::WeaponExit() { TextExit(*this, Weapon, Monsters[Current].Weapon); }

void TMonedit::StrengthKeyPress(char& Key) { NumberKeyPress(*this, Strength, Monsters[Current].Strength, Key); }
void TMonedit::StrengthChange() { NumberChange(Strength); }
void TMonedit::StrengthEnter() { NumberEnter(Strength); }
void TMonedit::StrengthExit() { NumberExit(*this, Strength, Monsters[Current].Strength); }

void TMonedit::GoldKeyPress(char& Key) { NumberKeyPress(*this, Gold, Monsters[Current].Gold, Key); }
void TMonedit::GoldChange() { NumberChange(Gold); }
void TMonedit::GoldEnter() { NumberEnter(Gold); }
void TMonedit::GoldExit() { NumberExit(*this, Gold, Monsters[Current].Gold); }

void TMonedit::DeathKeyPress(char& Key)
{
    MoveOnEnterKey(*this, Death, Key);
    RevertOnEscape(Death, Monsters[Current].Death.Text(), Key);
}

void TMonedit::DeathEnter() { TextEnter(Death, Monsters[Current].Death.Text()); }
void TMonedit::DeathExit() { TextExit(*this, Death, Monsters[Current].Death); }
