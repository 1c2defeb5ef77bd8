#include "editor/Monedit.h"

#include "about/AboutMON.h"
#include "editor/MonLayout.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "roster/MonsterFile.h"
#include "roster/StockMonsters.h"

#include <algorithm>

bool QuitSaving = false;
std::string TitleMarquee;

namespace {

const char* const MissingFileWarning = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
const std::string MarqueeTitle = "Varnholt Monster Editor 1.02 for Windows '95 & NT 4";
constexpr int MarqueeLeadingSpaces = 130;
constexpr int ScrollerInterval = 100;

using NotifyHandler = void (TMonedit::*)();
using KeyHandler = void (TMonedit::*)(char&);

struct EventBinding {
    const char* control;
    KeyHandler onKeyPress;
    NotifyHandler onChange;
    NotifyHandler onEnter;
    NotifyHandler onExit;
    NotifyHandler onClick;
};

using M = TMonedit;
// clang-format off
const EventBinding Events[] = {
//   control           OnKeyPress               OnChange              OnEnter                 OnExit                 OnClick
    {"Quit",           nullptr,                 nullptr,              nullptr,                nullptr,               &M::QuitClick},
    {"QuitandSave",    nullptr,                 nullptr,              nullptr,                nullptr,               &M::QuitandSaveClick},
    {"Next",           nullptr,                 nullptr,              nullptr,                nullptr,               &M::NextClick},
    {"Previous",       nullptr,                 nullptr,              nullptr,                nullptr,               &M::PreviousClick},
    {"DefaultMonster", nullptr,                 nullptr,              nullptr,                nullptr,               &M::DefaultMonsterClick},
    {"AllDefault",     nullptr,                 nullptr,              nullptr,                nullptr,               &M::AllDefaultClick},
    {"About",          nullptr,                 nullptr,              nullptr,                nullptr,               &M::AboutClick},
    {"Hit_Points",     &M::Hit_PointsKeyPress,  &M::Hit_PointsChange, &M::Hit_PointsEnter,    &M::Hit_PointsExit,    nullptr},
    {"Exp_Points",     &M::Exp_PointsKeyPress,  &M::Exp_PointsChange, &M::Exp_PointsEnter,    &M::Exp_PointsExit,    nullptr},
    {"Strength",       &M::StrengthKeyPress,    &M::StrengthChange,   &M::StrengthEnter,      &M::StrengthExit,      nullptr},
    {"Gold",           &M::GoldKeyPress,        &M::GoldChange,       &M::GoldEnter,          &M::GoldExit,          nullptr},
    {"RecNo",          &M::RecNoKeyPress,       &M::RecNoChange,      nullptr,                &M::RecNoExit,         nullptr},
    {"Name",           &M::NameKeyPress,        nullptr,              &M::NameEnter,          &M::NameExit,          nullptr},
    {"Weapon",         &M::WeaponKeyPress,      nullptr,              &M::WeaponEnter,        &M::WeaponExit,        nullptr},
    {"Death",          &M::DeathKeyPress,       nullptr,              &M::DeathEnter,         &M::DeathExit,         nullptr},
    {"TabSave",        &M::TabSaveKeyPress,     nullptr,              &M::TabSaveEnter,       &M::TabSaveExit,       nullptr},
    {"Tabnosave",      &M::TabnosaveKeyPress,   nullptr,              &M::TabnosaveEnter,     &M::TabnosaveExit,     nullptr},
    {"TabPrevious",    &M::TabPreviousKeyPress, nullptr,              &M::TabPreviousEnter,   &M::TabPreviousExit,   nullptr},
    {"TabNext",        &M::NextKeyPress,        nullptr,              &M::TabNextEnter,       &M::TabNextExit,       nullptr},
    {"TabOnemon",      &M::TabOnemonKeyPress,   nullptr,              &M::TabOnemonEnter,     &M::TabOnemonExit,     nullptr},
    {"TabAllmon",      &M::TabAllmonKeyPress,   nullptr,              &M::TabAllmonEnter,     &M::TabAllmonExit,     nullptr},
};
// clang-format on

KeyPressEvent* KeyPressOf(Control& control)
{
    if (auto* edit = dynamic_cast<Edit*>(&control))
        return &edit->OnKeyPress;
    if (auto* rich = dynamic_cast<RichEdit*>(&control))
        return &rich->OnKeyPress;
    return nullptr;
}

NotifyEvent* ChangeOf(Control& control)
{
    if (auto* edit = dynamic_cast<Edit*>(&control))
        return &edit->OnChange;
    if (auto* rich = dynamic_cast<RichEdit*>(&control))
        return &rich->OnChange;
    return nullptr;
}

NotifyEvent* ClickOf(Control& control)
{
    if (auto* picture = dynamic_cast<Picture*>(&control))
        return &picture->OnClick;
    if (auto* label = dynamic_cast<Label*>(&control))
        return &label->OnClick;
    return nullptr;
}

}  // namespace

TMonedit::TMonedit()
    : Form("Monedit"),
      controls_(*this, MonLayout())
{
    SetCaption(MonCaption);
    SetAccessibleName(MonAccessibleName);
    SetClientSize(MonClientWidth, MonClientHeight);
    SetBorder(FormBorder::Single);
    SetColour(clBlack);
    SetDefaultFont(MonDefaultFont);
    SetTabOrder(controls_.TabOrder());
    Scroller.SetInterval(ScrollerInterval);
    bindEvents();
    Scroller.SetEnabled(true);
    Guarded([this] { FormCreate(); });
}

void TMonedit::bindEvents()
{
    const auto notify = [this](NotifyHandler handler) { return [this, handler] { (this->*handler)(); }; };
    for (const EventBinding& b : Events) {
        Control& control = controls_.Find(b.control);
        if (b.onKeyPress)
            *KeyPressOf(control) = [this, handler = b.onKeyPress](char& key) { (this->*handler)(key); };
        if (b.onChange)
            *ChangeOf(control) = notify(b.onChange);
        if (b.onEnter)
            control.OnEnter = notify(b.onEnter);
        if (b.onExit)
            control.OnExit = notify(b.onExit);
        if (b.onClick)
            *ClickOf(control) = notify(b.onClick);
    }
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    Scroller.OnTimer = [this] { ScrollerTimer(); };
}

void TMonedit::FormCreate()
{
    QuitSaving = false;
    LoadIncomplete = false;
    UnreadFileExists = false;
    if (MonFileExists(MonsterFile)) {
        try {
            LoadRoster(Monsters);
        } catch (...) {
            // The roster now holds part of the file; the window still opens,
            // and saving asks first.
            LoadIncomplete = true;
            ShowCurrentException();
        }
    } else {
        UnreadFileExists = MonFilePresent(MonsterFile);
        for (int n = 1; n <= MonsterCount; ++n)
            LoadDefaultMonster(n, Monsters);
        MessageBeep();
        ShowWarning(MissingFileWarning);
    }
    Current = 1;
    ShowMonster(1, Monsters);
    TitleMarquee = std::string(MarqueeLeadingSpaces, ' ') + MarqueeTitle;
}

void TMonedit::FormShow()
{
    // The form then gives the focus to the first of the tab order, RecNo.
    // The About box opens once the window's first frame is on the screen,
    // so that the window does not wait for it; no input reaches the window
    // before.
    AfterFirstFrame([] {
        if (AboutBox)
            AboutBox->ShowModal();
    });
}

void TMonedit::ScrollerTimer()
{
    if (TitleMarquee.empty())
        return;  // not set up yet: a box of FormCreate is still open
    std::rotate(TitleMarquee.begin(), TitleMarquee.begin() + 1, TitleMarquee.end());
    SetCaption(TitleMarquee);
}
