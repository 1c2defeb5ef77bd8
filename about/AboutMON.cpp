#include "about/AboutMON.h"

#include "platform/Accessibility.h"

TAboutBox* AboutBox = nullptr;

namespace {

constexpr TColour darkRed154 = 0x0000009A;
const std::string sansSerif = "MS Sans Serif";

enum class Look { Plain, Title, Maker, Notice, CreditHead, CreditName };

// How a label looks: its font and colour, whether it keeps the size of the
// layout and centres its text (or is sized to its text), and whether it is
// opaque black (or transparent).
struct LookSpec {
    FontSpec font;
    TColour colour;
    bool fixedCentred = false;
    bool opaque = false;
};

LookSpec lookOf(Look look)
{
    switch (look) {
    case Look::Title: return {{sansSerif, 11, true}, darkRed154};
    case Look::Maker: return {{sansSerif, 11, true, true}, clNavy, true};
    case Look::Notice: return {{sansSerif, 11}, clGreen};
    case Look::CreditHead: return {{sansSerif, 11, true, false, true}, clBlue, true, true};
    case Look::CreditName: return {{sansSerif, 11, true, true}, clBlue, true, true};
    case Look::Plain: break;
    }
    return {{sansSerif, 11}, clBlack};
}

// The credits' tops when they start, below the 121-pixel viewport: their
// design tops (0, 16, 48, 64, 96, 112) plus 126.
constexpr std::array<int, 6> creditStartTops{126, 142, 174, 190, 222, 238};
// The last credit has left the viewport when its top reaches this.
constexpr int creditsEnd = -16;

}  // namespace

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
    SetBorder(FormBorder::None);
    SetCaption("About");
    SetClientSize(334, 197);
    SetColour(clBlack);
    SetDefaultFont({sansSerif, 11});
    layOut();

    OnShow = Handler(this, &TAboutBox::FormShow);
    OnHide = Handler(this, &TAboutBox::FormHide);
    OK.OnClick = Handler(this, &TAboutBox::OKClick);
    OKtab.OnKeyPress = Handler(this, &TAboutBox::OKtabKeyPress);
    // The plaque reads OK; its proxy is the same button at the keyboard.
    OK.SetAccessibleName("OK");
    OKtab.SetAccessibleName("OK");
    ReportAsPushButton(OKtab);
    SetTabOrder({&OKtab});

    Click.OnTimer = Handler(this, &TAboutBox::ClickTimer);
    Click.SetInterval(100);
    Click.SetEnabled(false);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::layOut()
{
    struct Row {
        Control& control;
        Bounds place;
        const char* content;  // picture resource, or caption for a label
        Look look;
    };
    // Credits sit in the Credits panel, in its coordinates.
    const Row rows[] = {
        {Right,      {330, -21, 4, 218}, ":/art/about-right.pixels",             Look::Plain},
        {Left,       {0, 0, 4, 218},     ":/art/about-left.pixels",              Look::Plain},
        {Angel,      {234, 9, 89, 182},  ":/art/angel.pixels",                   Look::Plain},
        {VARN,       {8, 8, 238, 13},    "Varnholt Monster Editor",              Look::Title},
        {Version,    {8, 24, 207, 13},   "Version 1.02 for Windows 95 && NT 4",  Look::Title},
        {MakerLabel, {2, 176, 145, 13},  "Orrery && Ashdale Works",              Look::Maker},
        {Copywrite,  {8, 162, 85, 13},   "Free to share.",                       Look::Notice},
        {OK,         {151, 164, 66, 22}, ":/art/ok.pixels",                      Look::Plain},
        {Top,        {0, 0, 340, 4},     ":/art/about-top.pixels",               Look::Plain},
        {Bottom,     {0, 193, 340, 4},   ":/art/about-bottom.pixels",            Look::Plain},
        {Credits,    {8, 40, 217, 121},  nullptr,                                Look::Plain},
        {cr1,        {0, 0, 217, 13},    "Programmer",                           Look::CreditHead},
        {cr2,        {0, 16, 217, 13},   "Tamsin Orrery",                        Look::CreditName},
        {cr4,        {0, 48, 217, 13},   "Artist",                               Look::CreditHead},
        {cr5,        {0, 64, 217, 13},   "Corvin Ashdale",                       Look::CreditName},
        {cr7,        {0, 96, 217, 13},   "Special Thanks",                       Look::CreditHead},
        {cr8,        {0, 112, 217, 13},  "To the maker of Varnholt",             Look::CreditName},
        {OKtab,      {400, 88, 121, 21}, nullptr,                                Look::Plain},
    };

    for (const Row& row : rows) {
        if (auto* label = dynamic_cast<Label*>(&row.control)) {
            const LookSpec look = lookOf(row.look);
            label->SetAutoSize(!look.fixedCentred);
            label->SetAlignment(look.fixedCentred ? Alignment::Centre : Alignment::Left);
            label->SetTransparent(!look.opaque);
            label->SetColour(clBlack);
            label->SetFont(look.font);
            label->SetFontColour(look.colour);
        }
        row.control.SetBounds(row.place.left, row.place.top, row.place.width, row.place.height);
        if (auto* label = dynamic_cast<Label*>(&row.control))
            label->SetCaption(row.content);
        if (auto* picture = dynamic_cast<Picture*>(&row.control))
            picture->SetImage(row.content);
    }
    Credits.SetColour(clBlack);
}

std::array<Label*, 6> TAboutBox::credits()
{
    return {&cr1, &cr2, &cr4, &cr5, &cr7, &cr8};
}

void TAboutBox::startCredits()
{
    const auto labels = credits();
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->SetTop(creditStartTops[i]);
}

void TAboutBox::FormShow()
{
    startCredits();
    Click.SetEnabled(true);
}

void TAboutBox::FormHide()
{
    // Nobody sees the credits now, and the next show starts them again.
    Click.SetEnabled(false);
}

void TAboutBox::ClickTimer()
{
    for (Label* credit : credits())
        credit->SetTop(credit->Top() - 1);
    if (cr8.Top() == creditsEnd)
        startCredits();
}

void TAboutBox::OKClick()
{
    SetModalResult(1);
}

void TAboutBox::OKtabKeyPress(char& Key)
{
    if (Key == KeyEnter)
        OKClick();
    Key = 0;
}
