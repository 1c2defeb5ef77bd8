#pragma once
// A one-line rich-text field: its characters carry colours. Enter never
// breaks the line and nothing wraps; a multi-line paste can add lines, of
// which only line 0 counts.

#include "platform/Control.h"

#include <vector>

class RichEdit : public Control {
public:
    RichEdit(Form& owner, std::string name, Control* parent = nullptr);
    ~RichEdit() override;

    // Most characters of the whole text, for typing and for pasting.
    void SetMaxLength(int maxLength);
    int MaxLength() const;
    void SetBorder(bool border);

    // Between BeginUpdate and EndUpdate the field lays its line out once, at
    // the end, instead of after every operation; what the operations read
    // and write is the same. Calls nest.
    void BeginUpdate();
    void EndUpdate();

    void SelectAll();
    int SelStart() const;
    // An empty selection at start, with the caret there.
    void SetSelStart(int start);
    int SelLength() const;
    // Keeps the start, puts the end at start + length.
    void SetSelLength(int length);
    // Colours the selected characters; with an empty selection, the colour of
    // text typed at the caret from now on.
    void SetSelColour(TColour colour);

    // The text of the first line, without its line break.
    std::string Line0() const;
    // Replaces the first line's text; the new characters take the colour of
    // the text that they replace.
    void SetLine0(const std::string& text);
    int LineCount() const;

    // What the field shows, for tests and for the accessibility layer.
    TColour CharColour(int index) const;
    // The colours of all characters of line 0.
    std::vector<TColour> Line0Colours() const;
    TColour TypingColour() const;

    KeyPressEvent OnKeyPress;
    NotifyEvent OnChange;
};
