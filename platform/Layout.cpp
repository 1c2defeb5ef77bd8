#include "platform/Layout.h"

#include "platform/Accessibility.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/LineShape.h"
#include "platform/Panel.h"
#include "platform/Picture.h"
#include "platform/RichEdit.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

bool Has(const ControlSpec& spec, Look look) { return (spec.look & look) != 0; }

// Each kind's part, on the control of the kind its row was made for.
template <class Kind>
void ApplyAs(Control& control, const ControlSpec& spec);

template <>
void ApplyAs<Picture>(Control& control, const ControlSpec& spec)
{
    if (spec.text)
        static_cast<Picture&>(control).SetImage(spec.text);
}

template <>
void ApplyAs<Label>(Control& control, const ControlSpec& spec)
{
    auto& label = static_cast<Label&>(control);
    label.SetTransparent(Has(spec, Transparent));
    label.SetAutoSize(!Has(spec, FixedSize));
    if (Has(spec, Centred))
        label.SetAlignment(Alignment::Centre);
    if (Has(spec, HotArea))
        label.ReportAsPushButton();
    if (spec.text)
        label.SetCaption(spec.text);
}

template <>
void ApplyAs<LineShape>(Control& control, const ControlSpec& spec)
{
    if (spec.colour != NoColour)
        static_cast<LineShape&>(control).SetPenColour(spec.colour);
}

template <>
void ApplyAs<Edit>(Control& control, const ControlSpec& spec)
{
    auto& edit = static_cast<Edit&>(control);
    if (Has(spec, Number))
        ReportAsNumber(edit);
    edit.SetBorder(!Has(spec, Flat));
    edit.SetReadOnly(Has(spec, ReadOnly));
    edit.SetMaxLength(spec.maxLength);
    if (spec.text)
        edit.SetText(spec.text);
}

template <>
void ApplyAs<RichEdit>(Control& control, const ControlSpec& spec)
{
    auto& edit = static_cast<RichEdit&>(control);
    edit.SetBorder(!Has(spec, Flat));
    edit.SetMaxLength(spec.maxLength);
    if (spec.text)
        edit.SetLine0(spec.text);
}

template <>
void ApplyAs<Panel>(Control&, const ControlSpec&)
{
}

// Look, place and size; labels sized to their text keep the size the text
// gave them once the font is set. A line's colour is its pen.
void Style(const LayoutRow& row)
{
    Control& control = row.control;
    const ControlSpec& spec = row.spec;
    if (spec.font)
        control.SetFont(*spec.font);
    if (row.applyKind != &ApplyAs<LineShape> && spec.colour != NoColour)
        control.SetColour(spec.colour);
    if (spec.fontColour != NoColour)
        control.SetFontColour(spec.fontColour);
    if (Has(spec, HelpCursor))
        control.SetCursor(Cursor::Help);
    if (spec.accessibleName)
        control.SetAccessibleName(spec.accessibleName);
    const Bounds b = spec.bounds;
    if (b.width == 0 && b.height == 0) {
        const Bounds own = control.GetBounds();
        control.SetBounds(b.left, b.top, own.width, own.height);
    } else {
        control.SetBounds(b.left, b.top, b.width, b.height);
    }
    control.SetVisible(!Has(spec, Hidden));
}

// Each focus proxy stands for the picture of its accessible name (a proxy
// without one is a push button of its own).
void ReportProxies(std::span<const LayoutRow> rows)
{
    for (const LayoutRow& proxy : rows) {
        if (proxy.applyKind != &ApplyAs<Edit> || !Has(proxy.spec, ButtonProxy))
            continue;
        auto& edit = static_cast<Edit&>(proxy.control);
        const auto picture = std::ranges::find_if(rows, [&](const LayoutRow& row) {
            return row.applyKind == &ApplyAs<Picture> && row.spec.accessibleName && proxy.spec.accessibleName
                && std::string_view(row.spec.accessibleName) == proxy.spec.accessibleName;
        });
        if (picture != rows.end())
            ReportAsPushButton(edit, picture->control);
        else
            ReportAsPushButton(edit);
    }
}

} // namespace

LayoutRow::LayoutRow(Picture& picture, const ControlSpec& spec) : control(picture), spec(spec), applyKind(&ApplyAs<Picture>) {}
LayoutRow::LayoutRow(Label& label, const ControlSpec& spec) : control(label), spec(spec), applyKind(&ApplyAs<Label>) {}
LayoutRow::LayoutRow(LineShape& line, const ControlSpec& spec) : control(line), spec(spec), applyKind(&ApplyAs<LineShape>) {}
LayoutRow::LayoutRow(Edit& edit, const ControlSpec& spec) : control(edit), spec(spec), applyKind(&ApplyAs<Edit>) {}
LayoutRow::LayoutRow(RichEdit& edit, const ControlSpec& spec) : control(edit), spec(spec), applyKind(&ApplyAs<RichEdit>) {}
LayoutRow::LayoutRow(Panel& panel, const ControlSpec& spec) : control(panel), spec(spec), applyKind(&ApplyAs<Panel>) {}

LaidOut LayOut(std::span<const LayoutRow> rows)
{
    LaidOut result;
    std::vector<std::pair<int, Control*>> ranked;
    for (const LayoutRow& row : rows) {
        row.applyKind(row.control, row.spec);
        Style(row);
        result.controls.push_back(&row.control);
        if (row.spec.tabOrder >= 0)
            ranked.emplace_back(row.spec.tabOrder, &row.control);
    }
    ReportProxies(rows);
    std::ranges::sort(ranked, {}, &std::pair<int, Control*>::first);
    for (const auto& entry : ranked)
        result.tabOrder.push_back(entry.second);
    return result;
}
