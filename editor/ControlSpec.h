#pragma once
// One row of a window's layout: what a control is, where it sits and how it
// looks. A window lists its rows bottom of the stacking order first.

#include "platform/core/Types.h"

enum class ControlKind { Picture, Label, Line, Edit, RichEdit };

// Looks that a row can switch on, or-ed together.
enum Look : unsigned {
    Plain = 0,
    Transparent = 1,  // labels: what lies below shows through
    Flat = 2,         // edits: no border
    ReadOnly = 4,     // edits
    HelpCursor = 8,
    Hidden = 16,
    FixedSize = 32,   // labels: the size of the row instead of the text's
    ButtonProxy = 64, // edits: a picture's focus proxy, which screen readers
                      // see as that picture's push button
};

// A colour that the row leaves as the toolkit has it.
constexpr TColour NoColour = 0xFFFFFFFF;

struct ControlSpec {
    ControlKind kind;
    const char* name;
    Bounds bounds;            // width and height 0: sized to the text
    const FontSpec* font;     // null: the window's default font
    TColour colour;           // background; the pen of a line
    TColour fontColour;
    const char* text;         // caption, text, or a picture's resource
    int maxLength;            // edits; 0 means no limit
    unsigned look;            // Look values
    int tabOrder;             // -1: not in the tab order
    const char* accessibleName;
};
