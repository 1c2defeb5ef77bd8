#pragma once
// A window laid out from a table: the window itself, and its controls. The window declares its
// controls as typed members, bottom of the stacking order first (the order
// they are made in); its table has one row for each, in the same order:
// where the control sits and how it looks. A row knows its control's kind
// from the member it names, so a row for a missing control does not compile.

#include "platform/Form.h"
#include "platform/core/RawPixels.h"
#include "platform/core/Types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class Control;
class Edit;
class Label;
class LineShape;
class Panel;
class Picture;
class RichEdit;

// Looks that a row can switch on, or-ed together.
enum class Look : unsigned {
    Plain = 0,
    Transparent = 1,  // labels: what lies below shows through
    Flat = 2,         // edits: no border
    ReadOnly = 4,     // edits
    HelpCursor = 8,
    Hidden = 16,
    FixedSize = 32,   // labels: the size of the row instead of the text's
    ButtonProxy = 64, // edits: the focus proxy of the picture of the same
                      // accessible name, which screen readers see as that
                      // picture's one push button, in its place
    Centred = 128,    // labels: the text centred across the row's width
    Number = 256,     // edits: holding a whole number, which screen readers
                      // read as a value too
    HotArea = 512,    // labels: clicked for a command; screen readers see a
                      // push button
};

constexpr Look operator|(Look a, Look b)
{
    return Look(unsigned(a) | unsigned(b));
}

// Whether looks holds look.
constexpr bool Has(Look looks, Look look)
{
    return (unsigned(looks) & unsigned(look)) != 0;
}

// What a row shows: a caption or a text, or one of the program's pictures.
struct RowContent {
    RowContent(std::nullptr_t = nullptr) {}
    RowContent(const char* text) : text(text) {}
    RowContent(PixelPicture picture) : picture(picture) {}
    const char* text = nullptr;
    std::optional<PixelPicture> picture;
};

// A colour that the row leaves as the toolkit has it.
constexpr TColour NoColour = 0xFFFFFFFF;

struct ControlSpec {
    Bounds bounds;            // width and height 0: sized to the text; in the
                              // coordinates of the panel a control sits in
    const FontSpec* font;     // null: the window's default font
    TColour colour;           // background; the pen of a line
    TColour fontColour;
    RowContent content;       // caption, text, or picture
    int maxLength;            // edits; 0 means no limit
    Look look;
    int tabOrder;             // -1: not in the tab order
    const char* accessibleName;
};

class LayoutRow {
public:
    LayoutRow(Picture& picture, const ControlSpec& spec);
    LayoutRow(Label& label, const ControlSpec& spec);
    LayoutRow(LineShape& line, const ControlSpec& spec);
    LayoutRow(Edit& edit, const ControlSpec& spec);
    LayoutRow(RichEdit& edit, const ControlSpec& spec);
    LayoutRow(Panel& panel, const ControlSpec& spec);

    // The kind of control the row was made for.
    enum class Kind { Picture, Label, Line, Edit, RichEdit, Panel };

    Control& control;
    ControlSpec spec;
    Kind kind;
};

struct LaidOut {
    std::vector<Control*> controls;  // the rows' controls, bottom first
    std::vector<Control*> tabOrder;  // those with a tab position, in that order
};

// Gives every row's control its look, place and size, row by row.
LaidOut LayOut(std::span<const LayoutRow> rows);

// The window itself.
struct FormSpec {
    const char* caption;
    const char* accessibleName;  // what screen readers call it; null: the caption
    int clientWidth;
    int clientHeight;
    FormBorder border;
    TColour colour;
    FontSpec defaultFont;
};

// Gives the form its look and size, then its rows their controls' (LayOut),
// and the form the rows' tab order.
LaidOut LayOutForm(Form& form, const FormSpec& window, std::span<const LayoutRow> rows);
