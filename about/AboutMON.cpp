/*
 * Runs the About box: the constructor lays out the controls and wires the events, showing the form
 * starts the credits, and each timer tick lifts them until they start over. Hiding the form stops
 * the timer. A click on the plaque and Enter in OKtab both end in OKClick.
 */
#include "about/AboutMON.h"

#include "about/AboutLayout.h"

TAboutBox* AboutBox = nullptr;

namespace {

// The credits' tops when they start, below the 121-pixel viewport: their
// design tops (0, 16, 48, 64, 96, 112) plus 126.
constexpr std::array<int, 6> CreditStartTops{126, 142, 174, 190, 222, 238};
// The last credit has left the viewport when its top reaches this.
constexpr int CreditsEnd = -16;

}  // namespace

// Members are built in the order the class declares them, so Credits has to stay declared above
// the labels that receive its address.
TAboutBox::TAboutBox()
    : Form("AboutBox"),
      Right(*this, "Right"),
      Left(*this, "Left"),
      Angel(*this, "Angel"),
      VARN(*this, "VARN"),
      Version(*this, "Version"),
      MakerLabel(*this, "MakerLabel"),
      Copywrite(*this, "Copywrite"),
      OK(*this, "OK"),
      Top(*this, "Top"),
      Bottom(*this, "Bottom"),
      Credits(*this, "Credits"),
      cr1(*this, "cr1", &Credits),
      cr2(*this, "cr2", &Credits),
      cr4(*this, "cr4", &Credits),
      cr5(*this, "cr5", &Credits),
      cr7(*this, "cr7", &Credits),
      cr8(*this, "cr8", &Credits),
      OKtab(*this, "OKtab")
{
    LayOutForm(*this, AboutWindow, AboutLayout(*this));

    OnShow = Handler(this, &TAboutBox::FormShow);
    OnHide = Handler(this, &TAboutBox::FormHide);
    OK.OnClick = Handler(this, &TAboutBox::OKClick);
    OKtab.OnKeyPress = Handler(this, &TAboutBox::OKtabKeyPress);

    Click.OnTimer = Handler(this, &TAboutBox::ClickTimer);
    Click.SetInterval(100);
    Click.SetEnabled(false);
}

TAboutBox::~TAboutBox() = default;

std::array<Label*, 6> TAboutBox::CreditLabels()
{
    // Must match CreditStartTops index by index, since StartCredits pairs the two.
    return {&cr1, &cr2, &cr4, &cr5, &cr7, &cr8};
}

void TAboutBox::StartCredits()
{
    const auto labels = CreditLabels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->SetTop(CreditStartTops[i]);
}

void TAboutBox::FormShow()
{
    StartCredits();
    Click.SetEnabled(true);
}

void TAboutBox::FormHide()
{
    // Nobody sees the credits now, and the next show starts them again.
    Click.SetEnabled(false);
}

void TAboutBox::ClickTimer()
{
    for (Label* credit : CreditLabels())
        credit->SetTop(credit->Top() - 1);
    // Equality is enough because each tick moves exactly one pixel: from 238, cr8 meets -16 after
    // 254 ticks. A larger step could jump past it.
    if (cr8.Top() == CreditsEnd)
        StartCredits();
}

void TAboutBox::OKClick()
{
    SetModalResult(1);
}

void TAboutBox::OKtabKeyPress(char& Key)
{
    if (Key == KeyEnter)
        OKClick();
    // Cleared after the test, as Enter must still be readable above.
    Key = 0;
}
