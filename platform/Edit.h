#pragma once
// A single-line edit field.

#include "platform/CustomEdit.h"

class Edit : public CustomEdit {
public:
    Edit(Form& owner, std::string name, Control* parent = nullptr);
    ~Edit() override;

    std::string Text() const;
    // Runs OnChange synchronously when the text really changes; setting the
    // text it already has runs nothing. OnChange may set the text again.
    void SetText(const std::string& text);

    void SetMaxLength(int maxLength) override;
    int MaxLength() const override;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    void SetBorder(bool border) override;

    int SelStart() const override;
    void SetSelStart(int start) override;
    int SelLength() const override;
    void SetSelLength(int length) override;

    // Entering the field by the keyboard or by the program selects its whole
    // text, before OnEnter runs; a click places the caret instead.

protected:
    void Entering(bool byMouse) override;
};
