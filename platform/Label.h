#pragma once
// A text label; transparent labels show what lies under them.

#include "platform/Control.h"

#include <string>

class Label : public Control {
public:
    Label(Form& owner, std::string name, Control* parent = nullptr);
    ~Label() override;
    // A doubled ampersand shows one ampersand.
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetTransparent(bool transparent);
    // Sized to its text (true, the default) or of the size set by SetBounds.
    void SetAutoSize(bool autoSize);
    void SetAlignment(Alignment alignment);
    // Screen readers see the label as a push button that clicks it (a hot
    // area), instead of as text.
    void ReportAsPushButton();
    NotifyEvent OnClick;

protected:
    bool FillsBackground() const override;
    void FontChanged() override;

private:
    // The toolkit's part: the caption as shown, the background painted or
    // not, the size of the text in the label's font.
    void ShowCaption(const std::string& shown);
    void ShowBackground(bool fills);
    void FitToText();

    std::string caption_;
    bool transparent_ = false;
    bool autoSize_ = true;
};
