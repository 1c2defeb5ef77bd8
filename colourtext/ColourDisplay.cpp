#include "colourtext/ColourDisplay.h"

#include "colourtext/ColourCodes.h"
#include "platform/RichEdit.h"

void ShowColourText(const std::string& text, RichEdit& field)
{
    field.BeginUpdate();
    field.SelectAll();
    field.SetSelColour(BaseColour);

    const TDecodedText decoded = DecodeColourText(text);
    field.SetLine0(decoded.Plain);

    for (const TColourRun& run : decoded.Runs) {
        field.SetSelStart(run.Start);
        field.SetSelLength(int(field.Line0().size()) - run.Start);
        field.SetSelColour(run.Colour);
    }

    field.SetSelLength(0);
    field.SetSelStart(0);
    field.SetSelColour(BaseColour);
    field.EndUpdate();
}
