#pragma once
// A one-line rich-text field: its characters carry colours. Enter never
// breaks the line and nothing wraps; a multi-line paste can add lines, of
// which only line 0 counts.

#include "platform/CustomEdit.h"

#include <vector>

class RichEdit : public CustomEdit {
public:
    RichEdit(Form& owner, std::string name, Control* parent = nullptr);
    ~RichEdit() override;

    // The maximum length counts the characters of the whole text.
    void SetMaxLength(int maxLength) override;
    int MaxLength() const override;
    void SetBorder(bool border) override;

    // Between BeginUpdate and EndUpdate the field lays its line out once, at
    // the end, instead of after every operation; what the operations read
    // and write is the same. Calls nest.
    void BeginUpdate();
    void EndUpdate();

    void SelectAll();
    int SelStart() const override;
    void SetSelStart(int start) override;
    int SelLength() const override;
    void SetSelLength(int length) override;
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

    // Enter arrives at OnKeyPress as 13 and never breaks the line.
};
