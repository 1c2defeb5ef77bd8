#pragma once
// The editor window: the roster of 131 monsters, the record being edited, the
// controls of the window and every event handler behind them.
//
// Who writes what: MonLayout.cpp (the window itself, where each control sits
// and how it looks), Monedit.cpp (construction, the binding of the handlers,
// start-up, marquee), MonDisplay.cpp (showing a record, Previous, Next and
// the monster number), MonFields.cpp (the seven fields), MonCommands.cpp (the
// picture commands, their focus proxies, the close check and the About hot
// area) and MonRecovery.cpp (the recovery copy of the roster).

#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/LineShape.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"
#include "platform/Timer.h"
#include "roster/Monster.h"
#include "roster/FileLayout.h"
#include "roster/MonsterFile.h"
#include "roster/RecoveryCopy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Set by Quit & Save so that the close check lets the window go without asking.
extern bool QuitSaving;
// The scrolling window title.
extern std::string TitleMarquee;

class TMonedit : public Form {
public:
    // Lays the controls out (MonLayout.cpp), binds their events and runs
    // FormCreate. The window stays hidden until it is shown.
    TMonedit();

    TMonsterRoster Monsters;
    std::int32_t Current = 1;

    // How vmobs.dat was found at start-up (read, read in part, missing or
    // unreadable) and what stood there. Quit & Save asks before it replaces
    // a file that was not read whole or that another program has changed
    // since (ConfirmSaveOverFile, MonCommands.cpp: true at once when nothing
    // calls for a question, else the beep and the question, true only on Yes).
    RosterLoad atStart;
    bool ConfirmSaveOverFile();

    // The controls, bottom of the stacking order first (the order they are
    // made in).
    Picture Background{*this, "Background"};
    Label MonsterName{*this, "MonsterName"};
    Label MonsterStrength{*this, "MonsterStrength"};
    Label MonsterGold{*this, "MonsterGold"};
    Label MonsterWeapon{*this, "MonsterWeapon"};
    Label MonsterEP{*this, "MonsterEP"};
    Label MonsterHP{*this, "MonsterHP"};
    Label MonsterDeath{*this, "MonsterDeath"};
    Label LevelNO{*this, "LevelNO"};
    Label Level{*this, "Level"};
    Label RecordNumber{*this, "RecordNumber"};
    Picture Quit{*this, "Quit"};
    Picture QuitandSave{*this, "QuitandSave"};
    Picture Next{*this, "Next"};
    Picture Previous{*this, "Previous"};
    Picture DefaultMonster{*this, "DefaultMonster"};
    Picture AllDefault{*this, "AllDefault"};
    LineShape SaveLine{*this, "SaveLine"};
    LineShape QuitLine{*this, "QuitLine"};
    LineShape PreviousLine{*this, "PreviousLine"};
    LineShape NextLine{*this, "NextLine"};
    LineShape onedef{*this, "onedef"};
    LineShape alldef{*this, "alldef"};
    Label About{*this, "About"};
    Edit Hit_Points{*this, "Hit_Points"};
    Edit Exp_Points{*this, "Exp_Points"};
    Edit Strength{*this, "Strength"};
    Edit Gold{*this, "Gold"};
    Edit RecNo{*this, "RecNo"};
    RichEdit Name{*this, "Name"};
    RichEdit Weapon{*this, "Weapon"};
    RichEdit Death{*this, "Death"};
    Edit TabSave{*this, "TabSave"};
    Edit Tabnosave{*this, "Tabnosave"};
    Edit TabPrevious{*this, "TabPrevious"};
    Edit TabNext{*this, "TabNext"};
    Edit TabOnemon{*this, "TabOnemon"};
    Edit TabAllmon{*this, "TabAllmon"};
    Timer Scroller;
    Timer RecoveryWriter;

    // Every control in stacking order, bottom first.
    const std::vector<Control*>& Controls() const { return controls_; }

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

    // The recovery copy of the roster (MonRecovery.cpp): it follows every
    // change stored into the roster within RecoveryDelay, outside the game
    // directory, until Quit & Save or Quit answered Yes removes it; a later
    // start in the directory, once this editor has gone, offers what it
    // holds.
    static constexpr int RecoveryDelay = 100;  // ms
    // In FormCreate, once the roster is loaded: a copy left by an editor
    // that has gone, when it differs from the roster, is offered (Yes: the
    // roster becomes the copy, and Quit & Save asks when vmobs.dat has
    // changed since that session read it; No: the copy goes).
    void OfferRecovery();
    // A change was stored into the roster.
    void RosterStored();
    void RecoveryWriterTimer();
    // Writes a change that is still waiting for RecoveryWriter, now. Raises
    // EInOutError; RecoveryWriterTimer shows the first one in a warning box.
    void WriteRecoveryCopyNow();
    // The same without a word, where a failure has no one to tell (the
    // program may be ending) or the next RecoveryWriterTimer tells it.
    void WriteRecoveryCopyQuietly();
    // What became of the unsaved monsters, for the one line said when the
    // program ends by a lost connection, after WriteRecoveryCopyNow raised
    // copyError (empty: it did not).
    std::string RecoveryNote(const std::string& copyError) const;
    // The edits are saved, or the user dropped them.
    void DropRecoveryCopy();

private:
    void BindEvents();

    std::vector<Control*> controls_;  // bottom first
    std::unique_ptr<RecoveryCopies> copies_;  // none: this session keeps no copy
    // What the copy holds; while there is none, the roster as loaded.
    FileImage recoveryImage_{};
    bool recoveryFailureShown_ = false;
    bool unlockedSaveShown_ = false;  // a save without the writer lock said so
};
