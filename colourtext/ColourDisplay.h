#pragma once
// Shows a coded text in colour in a one-line rich-text field.

#include <string>

class RichEdit;

// Rebuilds the field's line and all of its colours from text alone: line 0
// holds the plain text, each character in the colour its codes give; nothing
// is selected afterwards, the caret is at 0 and typing there takes BaseColour.
void ShowColourText(const std::string& text, RichEdit& field);
