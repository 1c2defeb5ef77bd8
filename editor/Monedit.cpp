/*
 * Brings the editor window from construction to its first record and keeps its title scrolling.
 * The constructor lays out the controls, binds their events and then runs FormCreate, which loads
 * the roster, reports a bad load, offers a recovery copy and shows monster 1. Message boxes can
 * open during that run, so timer ticks may arrive before everything is set up. Monsters, atStart
 * and Current are the state that the handlers bound here go on to share.
 */
#include "editor/Monedit.h"

#include "about/AboutMON.h"
#include "editor/MonLayout.h"
#include "platform/Dialogs.h"
#include "platform/ErrorHandler.h"
#include "roster/MonsterFile.h"

#include <algorithm>

bool QuitSaving = false;
std::string TitleMarquee;

namespace {

const char* const MissingFileWarning = "Could not find Vmobs.dat !!!  Initializing default Monsters.";
// ScrollerTimer rotates this byte by byte, so it must stay plain ASCII; a multi-byte character
// would be split between the two ends of the title.
const std::string MarqueeTitle = "Varnholt Monster Editor 1.02 for Windows '95 & NT 4";
// With the 51 characters of the title this makes 181, so at one step per 100 ms a full round takes
// about 18 seconds.
constexpr int MarqueeLeadingSpaces = 130;
constexpr int ScrollerInterval = 100;

}  // namespace

TMonedit::TMonedit() : Form("Monedit")
{
    // Layout comes before BindEvents, so opening texts such as the "1" in RecNo are set while no
    // handler is attached that would act on a roster not yet loaded.
    controls_ = LayOutForm(*this, MonWindow, MonLayout(*this)).controls;
    Scroller.SetInterval(ScrollerInterval);
    // Stays off until RosterStored switches it on; WriteRecoveryCopyNow switches it off again, so
    // each start gives one write, not a repeating one.
    RecoveryWriter.SetEnabled(false);
    RecoveryWriter.SetInterval(RecoveryDelay);
    BindEvents();
    Scroller.SetEnabled(true);
    Guarded([this] { FormCreate(); });
}

// Every control's events, bound to their handlers by type.
void TMonedit::BindEvents()
{
    using M = TMonedit;
    const struct {
        NotifyEvent& event;
        void (M::*handler)();
    } clicks[] = {
        {Quit.OnClick, &M::QuitClick},
        {QuitandSave.OnClick, &M::QuitandSaveClick},
        {Next.OnClick, &M::NextClick},
        {Previous.OnClick, &M::PreviousClick},
        {DefaultMonster.OnClick, &M::DefaultMonsterClick},
        {AllDefault.OnClick, &M::AllDefaultClick},
        {About.OnClick, &M::AboutClick},
    };
    for (const auto& click : clicks)
        click.event = Handler(this, click.handler);

    // Field, OnKeyPress, OnChange, OnEnter, OnExit; null: none.
    const struct {
        CustomEdit& field;
        void (M::*keyPress)(char&);
        void (M::*change)();
        void (M::*enter)();
        void (M::*exit)();
    } fields[] = {
        {Hit_Points,  &M::Hit_PointsKeyPress,  &M::Hit_PointsChange, &M::Hit_PointsEnter,  &M::Hit_PointsExit},
        {Exp_Points,  &M::Exp_PointsKeyPress,  &M::Exp_PointsChange, &M::Exp_PointsEnter,  &M::Exp_PointsExit},
        {Strength,    &M::StrengthKeyPress,    &M::StrengthChange,   &M::StrengthEnter,    &M::StrengthExit},
        {Gold,        &M::GoldKeyPress,        &M::GoldChange,       &M::GoldEnter,        &M::GoldExit},
        {RecNo,       &M::RecNoKeyPress,       &M::RecNoChange,      nullptr,              &M::RecNoExit},
        {Name,        &M::NameKeyPress,        nullptr,              &M::NameEnter,        &M::NameExit},
        {Weapon,      &M::WeaponKeyPress,      nullptr,              &M::WeaponEnter,      &M::WeaponExit},
        {Death,       &M::DeathKeyPress,       nullptr,              &M::DeathEnter,       &M::DeathExit},
        {TabSave,     &M::TabSaveKeyPress,     nullptr,              &M::TabSaveEnter,     &M::TabSaveExit},
        {Tabnosave,   &M::TabnosaveKeyPress,   nullptr,              &M::TabnosaveEnter,   &M::TabnosaveExit},
        {TabPrevious, &M::TabPreviousKeyPress, nullptr,              &M::TabPreviousEnter, &M::TabPreviousExit},
        {TabNext,     &M::NextKeyPress,        nullptr,              &M::TabNextEnter,     &M::TabNextExit},
        {TabOnemon,   &M::TabOnemonKeyPress,   nullptr,              &M::TabOnemonEnter,   &M::TabOnemonExit},
        {TabAllmon,   &M::TabAllmonKeyPress,   nullptr,              &M::TabAllmonEnter,   &M::TabAllmonExit},
    };
    for (const auto& f : fields) {
        // Key press and exit are bound without a test, so every row of the table must supply both;
        // only change and enter may be null.
        f.field.OnKeyPress = Handler(this, f.keyPress);
        if (f.change)
            f.field.OnChange = Handler(this, f.change);
        if (f.enter)
            f.field.OnEnter = Handler(this, f.enter);
        f.field.OnExit = Handler(this, f.exit);
    }

    OnShow = Handler(this, &M::FormShow);
    OnCloseQuery = Handler(this, &M::FormCloseQuery);
    Scroller.OnTimer = Handler(this, &M::ScrollerTimer);
    RecoveryWriter.OnTimer = Handler(this, &M::RecoveryWriterTimer);
}

void TMonedit::FormCreate()
{
    QuitSaving = false;
    atStart = LoadRosterOrStock(Monsters);
    if (atStart.state == LoadState::Incomplete) {
        // The roster now holds part of the file; the window still opens,
        // and saving asks first.
        try {
            // Rethrown only to be caught at once: ShowCurrentException takes no argument and needs
            // an exception in flight.
            std::rethrow_exception(atStart.failure);
        } catch (...) {
            ShowCurrentException();
        }
    } else if (atStart.state != LoadState::Read) {
        MessageBeep();
        ShowWarning(MissingFileWarning);
    }
    // Must follow the load, because the loaded roster is the baseline a left copy is compared
    // with, and must precede ShowMonster, because a Yes replaces Monsters and the first record has
    // to come from the restored roster.
    OfferRecovery();
    Current = 1;
    ShowMonster(1, Monsters);
    // Set last: a title that is no longer empty is what lets ScrollerTimer start moving it.
    TitleMarquee = std::string(MarqueeLeadingSpaces, ' ') + MarqueeTitle;
}

void TMonedit::FormShow()
{
    // The form then gives the focus to the first of the tab order, RecNo.
    // The About box opens once the window's first frame is on the screen,
    // so that the window does not wait for it; no input reaches the window
    // before.
    AfterFirstFrame([] {
        // AboutBox is null unless the program's start has made the box, in which case
        // RunMonsterEditor registered that step before the window was shown.
        if (AboutBox)
            AboutBox->ShowModal();
    });
}

void TMonedit::ScrollerTimer()
{
    if (TitleMarquee.empty())
        return;  // not set up yet: a box of FormCreate is still open
    // Moves the first character to the end, so "abc" becomes "bca" and the length never changes.
    // The empty test above is also what makes begin() + 1 valid.
    std::rotate(TitleMarquee.begin(), TitleMarquee.begin() + 1, TitleMarquee.end());
    SetCaption(TitleMarquee);
}
