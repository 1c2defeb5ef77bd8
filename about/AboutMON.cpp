#include "about/AboutMON.h"


TAboutBox* AboutBox = nullptr;

namespace {

constexpr TColour darkRed154 = 0x0000009A;
const std::string sansSerif = "MS Sans Serif";

const FontSpec plainFont{sansSerif, 11};
const FontSpec boldFont{sansSerif, 11, true};
const FontSpec boldItalicFont{sansSerif, 11, true, true};
const FontSpec boldUnderlinedFont{sansSerif, 11, true, false, true};

// How the labels look: sized to their text and transparent, or of the row's
// size with the text centred, on black.
constexpr unsigned Lettering = Transparent;
constexpr unsigned CentredLettering = FixedSize | Centred | Transparent;
constexpr unsigned CreditLine = FixedSize | Centred;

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
    SetTabOrder(LayOut(layout()).tabOrder);

    OnShow = Handler(this, &TAboutBox::FormShow);
    OnHide = Handler(this, &TAboutBox::FormHide);
    OK.OnClick = Handler(this, &TAboutBox::OKClick);
    OKtab.OnKeyPress = Handler(this, &TAboutBox::OKtabKeyPress);

    Click.OnTimer = Handler(this, &TAboutBox::ClickTimer);
    Click.SetInterval(100);
    Click.SetEnabled(false);
}

TAboutBox::~TAboutBox() = default;

// Credits sit in the Credits panel, in its coordinates.
std::vector<LayoutRow> TAboutBox::layout()
{
    // clang-format off
    return {
//       control       left top width height  font                 colour    font colour  text / picture                           max look              tab  accessible name
        {Right,      {{330, -21,   4, 218}, nullptr,             NoColour, NoColour,   ":/art/about-right.pixels",              0, Plain,            -1, nullptr}},
        {Left,       {{  0,   0,   4, 218}, nullptr,             NoColour, NoColour,   ":/art/about-left.pixels",               0, Plain,            -1, nullptr}},
        {Angel,      {{234,   9,  89, 182}, nullptr,             NoColour, NoColour,   ":/art/angel.pixels",                    0, Plain,            -1, nullptr}},
        {VARN,       {{  8,   8, 238,  13}, &boldFont,           clBlack,  darkRed154, "Varnholt Monster Editor",               0, Lettering,        -1, nullptr}},
        {Version,    {{  8,  24, 207,  13}, &boldFont,           clBlack,  darkRed154, "Version 1.02 for Windows 95 && NT 4",   0, Lettering,        -1, nullptr}},
        {MakerLabel, {{  2, 176, 145,  13}, &boldItalicFont,     clBlack,  clNavy,     "Orrery && Ashdale Works",               0, CentredLettering, -1, nullptr}},
        {Copywrite,  {{  8, 162,  85,  13}, &plainFont,          clBlack,  clGreen,    "Free to share.",                        0, Lettering,        -1, nullptr}},
        // The plaque reads OK; its proxy is the same button at the keyboard.
        {OK,         {{151, 164,  66,  22}, nullptr,             NoColour, NoColour,   ":/art/ok.pixels",                       0, Plain,            -1, "OK"}},
        {Top,        {{  0,   0, 340,   4}, nullptr,             NoColour, NoColour,   ":/art/about-top.pixels",                0, Plain,            -1, nullptr}},
        {Bottom,     {{  0, 193, 340,   4}, nullptr,             NoColour, NoColour,   ":/art/about-bottom.pixels",             0, Plain,            -1, nullptr}},
        {Credits,    {{  8,  40, 217, 121}, nullptr,             clBlack,  NoColour,   nullptr,                                 0, Plain,            -1, nullptr}},
        {cr1,        {{  0,   0, 217,  13}, &boldUnderlinedFont, clBlack,  clBlue,     "Programmer",                            0, CreditLine,       -1, nullptr}},
        {cr2,        {{  0,  16, 217,  13}, &boldItalicFont,     clBlack,  clBlue,     "Tamsin Orrery",                         0, CreditLine,       -1, nullptr}},
        {cr4,        {{  0,  48, 217,  13}, &boldUnderlinedFont, clBlack,  clBlue,     "Artist",                                0, CreditLine,       -1, nullptr}},
        {cr5,        {{  0,  64, 217,  13}, &boldItalicFont,     clBlack,  clBlue,     "Corvin Ashdale",                        0, CreditLine,       -1, nullptr}},
        {cr7,        {{  0,  96, 217,  13}, &boldUnderlinedFont, clBlack,  clBlue,     "Special Thanks",                        0, CreditLine,       -1, nullptr}},
        {cr8,        {{  0, 112, 217,  13}, &boldItalicFont,     clBlack,  clBlue,     "To the maker of Varnholt",              0, CreditLine,       -1, nullptr}},
        {OKtab,      {{400,  88, 121,  21}, nullptr,             NoColour, NoColour,   nullptr,                                 0, ButtonProxy,       0, "OK"}},
    };
    // clang-format on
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
