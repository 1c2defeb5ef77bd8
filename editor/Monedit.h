#pragma once
// The editor window: the roster of 131 monsters, the record being edited, the
// controls of the window and every event handler behind them.
//
// Who writes what: Monedit.cpp (construction, start-up, marquee),
// MonDisplay.cpp (showing a record, Previous, Next and the monster number),
// MonFields.cpp (the seven fields) and MonCommands.cpp (the picture commands,
// their focus proxies, the close check and the About hot area).

#include "editor/ControlSet.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/LineShape.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"
#include "platform/Timer.h"
#include "roster/Monster.h"

#include <cstdint>
#include <string>

// Set by Quit & Save so that the close check lets the window go without asking.
extern bool QuitSaving;
// The scrolling window title.
extern std::string TitleMarquee;

class TMonedit : public Form {
public:
    // Creates the controls from the layout (MonLayout.cpp), binds their events
    // and runs FormCreate. The window stays hidden until it is shown.
    TMonedit();

private:
    // Owns every control; declared first so that it exists before the
    // references below are bound to its controls.
    ControlSet controls_;

public:
    TMonsterRoster Monsters;
    std::int32_t Current = 1;

    // True when loading vmobs.dat at start-up failed part-way: the roster then
    // holds only part of the file, and Quit & Save asks before it replaces the
    // file (ConfirmSaveOverIncompleteLoad, MonCommands.cpp: true at once after
    // a complete load, else the beep and the question, true only on Yes).
    bool LoadIncomplete = false;
    // True when vmobs.dat exists but could not be opened at start-up (no read
    // permission, a FIFO, a device): the stock set is shown, and Quit & Save
    // asks in the same way before it replaces the file.
    bool UnreadFileExists = false;
    bool ConfirmSaveOverIncompleteLoad();

    // The controls, bottom of the stacking order first.
    Picture& Background = controls_.Get<Picture>("Background");
    Label& MonsterName = controls_.Get<Label>("MonsterName");
    Label& MonsterStrength = controls_.Get<Label>("MonsterStrength");
    Label& MonsterGold = controls_.Get<Label>("MonsterGold");
    Label& MonsterWeapon = controls_.Get<Label>("MonsterWeapon");
    Label& MonsterEP = controls_.Get<Label>("MonsterEP");
    Label& MonsterHP = controls_.Get<Label>("MonsterHP");
    Label& MonsterDeath = controls_.Get<Label>("MonsterDeath");
    Label& LevelNO = controls_.Get<Label>("LevelNO");
    Label& Level = controls_.Get<Label>("Level");
    Label& RecordNumber = controls_.Get<Label>("RecordNumber");
    Picture& Quit = controls_.Get<Picture>("Quit");
    Picture& QuitandSave = controls_.Get<Picture>("QuitandSave");
    Picture& Next = controls_.Get<Picture>("Next");
    Picture& Previous = controls_.Get<Picture>("Previous");
    Picture& DefaultMonster = controls_.Get<Picture>("DefaultMonster");
    Picture& AllDefault = controls_.Get<Picture>("AllDefault");
    LineShape& SaveLine = controls_.Get<LineShape>("SaveLine");
    LineShape& QuitLine = controls_.Get<LineShape>("QuitLine");
    LineShape& PreviousLine = controls_.Get<LineShape>("PreviousLine");
    LineShape& NextLine = controls_.Get<LineShape>("NextLine");
    LineShape& onedef = controls_.Get<LineShape>("onedef");
    LineShape& alldef = controls_.Get<LineShape>("alldef");
    Label& About = controls_.Get<Label>("About");
    Edit& Hit_Points = controls_.Get<Edit>("Hit_Points");
    Edit& Exp_Points = controls_.Get<Edit>("Exp_Points");
    Edit& Strength = controls_.Get<Edit>("Strength");
    Edit& Gold = controls_.Get<Edit>("Gold");
    Edit& RecNo = controls_.Get<Edit>("RecNo");
    RichEdit& Name = controls_.Get<RichEdit>("Name");
    RichEdit& Weapon = controls_.Get<RichEdit>("Weapon");
    RichEdit& Death = controls_.Get<RichEdit>("Death");
    Edit& TabSave = controls_.Get<Edit>("TabSave");
    Edit& Tabnosave = controls_.Get<Edit>("Tabnosave");
    Edit& TabPrevious = controls_.Get<Edit>("TabPrevious");
    Edit& TabNext = controls_.Get<Edit>("TabNext");
    Edit& TabOnemon = controls_.Get<Edit>("TabOnemon");
    Edit& TabAllmon = controls_.Get<Edit>("TabAllmon");
    Timer Scroller;

    // Every control in stacking order, bottom first.
    const std::vector<Control*>& Controls() const { return controls_.All(); }

    // Start-up and the title (Monedit.cpp).
    void FormCreate();
    void FormShow();
    void ScrollerTimer();

    // Record display and navigation (MonDisplay.cpp).
    void ShowMonster(int Number, const TMonsterRoster& Monsters);
    void PreviousClick();
    void NextClick();
    void RecNoKeyPress(char& Key);
    void RecNoChange();
    void RecNoExit();

    // The seven fields (MonFields.cpp).
    void NameKeyPress(char& Key);
    void NameEnter();
    void NameExit();
    void Hit_PointsKeyPress(char& Key);
    void Hit_PointsChange();
    void Hit_PointsEnter();
    void Hit_PointsExit();
    void Exp_PointsKeyPress(char& Key);
    void Exp_PointsChange();
    void Exp_PointsEnter();
    void Exp_PointsExit();
    void WeaponKeyPress(char& Key);
    void WeaponEnter();
    void WeaponExit();
    void StrengthKeyPress(char& Key);
    void StrengthChange();
    void StrengthEnter();
    void StrengthExit();
    void GoldKeyPress(char& Key);
    void GoldChange();
    void GoldEnter();
    void GoldExit();
    void DeathKeyPress(char& Key);
    void DeathEnter();
    void DeathExit();

    // The focus proxies of the six pictures (MonCommands.cpp).
    void TabSaveEnter();
    void TabSaveExit();
    void TabSaveKeyPress(char& Key);
    void TabnosaveEnter();
    void TabnosaveExit();
    void TabnosaveKeyPress(char& Key);
    void TabPreviousEnter();
    void TabPreviousExit();
    void TabPreviousKeyPress(char& Key);
    void TabNextEnter();
    void TabNextExit();
    void NextKeyPress(char& Key);
    void TabOnemonEnter();
    void TabOnemonExit();
    void TabOnemonKeyPress(char& Key);
    void TabAllmonEnter();
    void TabAllmonExit();
    void TabAllmonKeyPress(char& Key);

    // The commands, the close check and the About hot area (MonCommands.cpp).
    void QuitandSaveClick();
    void QuitClick();
    void FormCloseQuery(bool& CanClose);
    void DefaultMonsterClick();
    void AllDefaultClick();
    void AboutClick();

private:
    void bindEvents();
};
