// The toolkit-free half of a label: its caption's rule and its state. Each
// toolkit shows the caption, paints or leaves its background and fits the
// label to its text.
#include "platform/Label.h"

namespace {

// What a caption shows: "&&" is one ampersand, a single "&" marks the
// mnemonic letter after it and is not shown. (The code page's one byte for
// '&' is the character '&', so the rule reads the bytes.)
std::string ShownCaption(const std::string& caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        shown.push_back(caption[i]);
    }
    return shown;
}

} // namespace

void Label::SetCaption(const std::string& caption)
{
    caption_ = caption;
    ShowCaption(ShownCaption(caption));
    FontChanged();
}

std::string Label::Caption() const
{
    return caption_;
}

void Label::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    ShowBackground(!transparent);
}

void Label::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    FontChanged();
}

bool Label::FillsBackground() const
{
    return !transparent_;
}

void Label::FontChanged()
{
    if (autoSize_)
        FitToText();
}
