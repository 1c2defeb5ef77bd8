#include "colourtext/ColourDisplay.h"

#include "colourtext/ColourCodes.h"
#include "platform/RichEdit.h"

#include <vector>

namespace {

// Whether the field's line already reads plain in the colours of runs, as
// when a record is shown a second time in a row.
bool AlreadyShows(const RichEdit& field, const DecodedText& decoded)
{
    if (field.LineCount() != 1 || field.Line0() != decoded.plain)
        return false;
    const std::vector<TColour> colours = field.Line0Colours();
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (colours[i] != ColourAt(decoded.runs, i))
            return false;
    return true;
}

}  // namespace

void ShowColourText(const std::string& text, RichEdit& field)
{
    field.BeginUpdate();
    const DecodedText decoded = DecodeColourText(text);
    if (AlreadyShows(field, decoded)) {
        // Only the caret and the typing colour to put back.
        field.SetSelLength(0);
        field.SetSelStart(0);
        field.SetSelColour(BaseColour);
        field.EndUpdate();
        return;
    }
    field.SelectAll();
    field.SetSelColour(BaseColour);
    field.SetLine0(decoded.plain);

    for (const TColourRun& run : decoded.runs) {
        field.SetSelStart(run.Start);
        field.SetSelLength(int(field.Line0().size()) - run.Start);
        field.SetSelColour(run.Colour);
    }

    field.SetSelLength(0);
    field.SetSelStart(0);
    field.SetSelColour(BaseColour);
    field.EndUpdate();
}
