/*
 * Builds a window's controls from its layout rows. For each row, a creator for its kind makes the
 * control and sets what is particular to that kind, then Style applies what the kinds share, such
 * as font, place and visibility. Row i's control stays at all_[i], so searches by name or tab
 * position go from row to control by index. The layout is held as a span, so the rows must outlive
 * the set.
 */
#include "editor/ControlSet.h"

#include "platform/Accessibility.h"
#include "platform/Edit.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/LineShape.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

bool Has(const ControlSpec& spec, Look look) { return (spec.look & look) != 0; }

std::unique_ptr<Control> CreatePicture(Form& owner, const ControlSpec& spec)
{
    auto picture = std::make_unique<Picture>(owner, spec.name);
    if (spec.text)
        picture->SetImage(spec.text);
    return picture;
}

std::unique_ptr<Control> CreateLabel(Form& owner, const ControlSpec& spec)
{
    auto label = std::make_unique<Label>(owner, spec.name);
    label->SetTransparent(Has(spec, Transparent));
    label->SetAutoSize(!Has(spec, FixedSize));
    if (spec.text)
        label->SetCaption(spec.text);
    return label;
}

std::unique_ptr<Control> CreateLine(Form& owner, const ControlSpec& spec)
{
    auto line = std::make_unique<LineShape>(owner, spec.name);
    if (spec.colour != NoColour)
        line->SetPenColour(spec.colour);
    return line;
}

std::unique_ptr<Control> CreateEdit(Form& owner, const ControlSpec& spec)
{
    auto edit = std::make_unique<Edit>(owner, spec.name);
    if (Has(spec, ButtonProxy))
        ReportAsPushButton(*edit);
    edit->SetBorder(!Has(spec, Flat));
    edit->SetReadOnly(Has(spec, ReadOnly));
    edit->SetMaxLength(spec.maxLength);
    if (spec.text)
        edit->SetText(spec.text);
    return edit;
}

std::unique_ptr<Control> CreateRichEdit(Form& owner, const ControlSpec& spec)
{
    auto edit = std::make_unique<RichEdit>(owner, spec.name);
    edit->SetBorder(!Has(spec, Flat));
    edit->SetMaxLength(spec.maxLength);
    if (spec.text)
        edit->SetLine0(spec.text);
    return edit;
}

std::unique_ptr<Control> Create(Form& owner, const ControlSpec& spec)
{
    switch (spec.kind) {
    case ControlKind::Picture: return CreatePicture(owner, spec);
    case ControlKind::Label: return CreateLabel(owner, spec);
    case ControlKind::Line: return CreateLine(owner, spec);
    case ControlKind::Edit: return CreateEdit(owner, spec);
    case ControlKind::RichEdit: return CreateRichEdit(owner, spec);
    }
    // Reached only by a value outside the enumerators, since every case returns.
    throw std::logic_error(std::string("unknown kind of control ") + spec.name);
}

// Look, place and size; labels sized to their text keep the size the text
// gave them once the font is set.
void Style(Control& control, const ControlSpec& spec)
{
    if (spec.font)
        control.SetFont(*spec.font);
    // A line's colour is its pen, which CreateLine has already set.
    if (spec.kind != ControlKind::Line && spec.colour != NoColour)
        control.SetColour(spec.colour);
    if (spec.fontColour != NoColour)
        control.SetFontColour(spec.fontColour);
    if (Has(spec, HelpCursor))
        control.SetCursor(Cursor::Help);
    if (spec.accessibleName)
        control.SetAccessibleName(spec.accessibleName);
    const Bounds b = spec.bounds;
    // Both must be 0: a row at 10, 20 with size 0 x 0 moves there and keeps its own size, while
    // one with a single 0 gets that 0 literally.
    if (b.width == 0 && b.height == 0) {
        const Bounds own = control.GetBounds();
        control.SetBounds(b.left, b.top, own.width, own.height);
    } else {
        control.SetBounds(b.left, b.top, b.width, b.height);
    }
    control.SetVisible(!Has(spec, Hidden));
}

}  // namespace

ControlSet::ControlSet(Form& owner, std::span<const ControlSpec> layout)
    : layout_(layout)
{
    // If a row throws, the destructor body does not run; owned_ then frees the controls made so
    // far.
    for (const ControlSpec& spec : layout_) {
        auto control = Create(owner, spec);
        Style(*control, spec);
        // The plain pointer is taken before the move below empties control.
        all_.push_back(control.get());
        owned_.push_back(std::move(control));
    }
}

// The loop fixes the order, which the vector's own destruction does not promise.
ControlSet::~ControlSet()
{
    // Topmost first, the reverse of creation.
    while (!owned_.empty())
        owned_.pop_back();
}

// Names are compared by content, and the first of two equal names wins.
Control& ControlSet::Find(std::string_view name) const
{
    for (std::size_t i = 0; i < layout_.size(); ++i)
        if (name == layout_[i].name)
            return *all_[i];
    throw std::out_of_range("no control named " + std::string(name));
}

std::vector<Control*> ControlSet::TabOrder() const
{
    std::vector<std::pair<int, Control*>> ranked;
    for (std::size_t i = 0; i < layout_.size(); ++i)
        if (layout_[i].tabOrder >= 0)
            ranked.emplace_back(layout_[i].tabOrder, all_[i]);
    // Sorts by tab position alone: positions 2, -1, 0 give the third row, then the first. Rows
    // sharing a position come out in no guaranteed order.
    std::ranges::sort(ranked, {}, &std::pair<int, Control*>::first);
    std::vector<Control*> order;
    for (const auto& entry : ranked)
        order.push_back(entry.second);
    return order;
}
