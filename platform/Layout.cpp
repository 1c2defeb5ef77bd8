/*
 * Applies a table of rows to controls that already exist and derives the tab order from it.
 * LayOutForm sets up the window first, then LayOut passes over the rows, giving each control its
 * kind's own content through ApplyKind before Style sets the shared properties. Focus proxies are
 * linked to pictures in a second pass, once every row is styled. The controls come back in row
 * order and the tab order sorted by number.
 */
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

bool Has(const ControlSpec& spec, Look look) { return Has(spec.look, look); }

// What only the row's kind of control takes of it (text, picture, pen).
void ApplyPicture(Picture& picture, const ControlSpec& spec)
{
    if (spec.content.picture)
        picture.SetImage(*spec.content.picture);
}

void ApplyLabel(Label& label, const ControlSpec& spec)
{
    label.SetTransparent(Has(spec, Look::Transparent));
    label.SetAutoSize(!Has(spec, Look::FixedSize));
    label.SetAlignment(Has(spec, Look::Centred) ? Alignment::Centre : Alignment::Left);
    if (Has(spec, Look::HotArea))
        label.ReportAsPushButton();
    // Null text leaves the caption as it was, while an empty string is still passed on.
    if (spec.content.text)
        label.SetCaption(spec.content.text);
}

void ApplyLine(LineShape& line, const ControlSpec& spec)
{
    if (spec.colour != NoColour)
        line.SetPenColour(spec.colour);
}

void ApplyEdit(Edit& edit, const ControlSpec& spec)
{
    if (Has(spec, Look::Number))
        ReportAsNumber(edit);
    edit.SetBorder(!Has(spec, Look::Flat));
    edit.SetReadOnly(Has(spec, Look::ReadOnly));
    edit.SetMaxLength(spec.maxLength);
    // SetText notifies for changes made by the program too, so an OnChange assigned before the
    // layout runs here, while later rows are not yet applied.
    if (spec.content.text)
        edit.SetText(spec.content.text);
}

void ApplyRichEdit(RichEdit& edit, const ControlSpec& spec)
{
    edit.SetBorder(!Has(spec, Look::Flat));
    edit.SetMaxLength(spec.maxLength);
    if (spec.content.text)
        edit.SetLine0(spec.content.text);
}

void ApplyKind(const LayoutRow& row)
{
    using Kind = LayoutRow::Kind;
    // The kind was fixed by the constructor overload that took the control, so each cast matches
    // the control's type; changing a row's kind afterwards would break that.
    switch (row.kind) {
    case Kind::Picture:
        ApplyPicture(static_cast<Picture&>(row.control), row.spec);
        break;
    case Kind::Label:
        ApplyLabel(static_cast<Label&>(row.control), row.spec);
        break;
    case Kind::Line:
        ApplyLine(static_cast<LineShape&>(row.control), row.spec);
        break;
    case Kind::Edit:
        ApplyEdit(static_cast<Edit&>(row.control), row.spec);
        break;
    case Kind::RichEdit:
        ApplyRichEdit(static_cast<RichEdit&>(row.control), row.spec);
        break;
    case Kind::Panel:
        break;
    }
}

// Look, place and size; labels sized to their text keep the size the text
// gave them once the font is set. A line's colour is its pen.
void Style(const LayoutRow& row)
{
    Control& control = row.control;
    const ControlSpec& spec = row.spec;
    if (spec.font)
        control.SetFont(*spec.font);
    if (row.kind != LayoutRow::Kind::Line && spec.colour != NoColour)
        control.SetColour(spec.colour);
    if (spec.fontColour != NoColour)
        control.SetFontColour(spec.fontColour);
    if (Has(spec, Look::HelpCursor))
        control.SetCursor(Cursor::Help);
    if (spec.accessibleName)
        control.SetAccessibleName(spec.accessibleName);
    const Bounds b = spec.bounds;
    // Only both being zero means the control's own size: bounds of 10, 20, 0, 0 on a control that
    // is 57 by 13 give SetBounds(10, 20, 57, 13).
    if (b.width == 0 && b.height == 0) {
        const Bounds own = control.GetBounds();
        control.SetBounds(b.left, b.top, own.width, own.height);
    } else {
        control.SetBounds(b.left, b.top, b.width, b.height);
    }
    control.SetVisible(!Has(spec, Look::Hidden));
}

// Each focus proxy stands for the picture of its accessible name (a proxy
// without one is a push button of its own).
void ReportProxies(std::span<const LayoutRow> rows)
{
    for (const LayoutRow& proxy : rows) {
        if (proxy.kind != LayoutRow::Kind::Edit || !Has(proxy.spec, Look::ButtonProxy))
            continue;
        auto& edit = static_cast<Edit&>(proxy.control);
        const auto picture = std::ranges::find_if(rows, [&](const LayoutRow& row) {
            // Both names are tested for null before the string_view is built, which needs a real
            // string; the comparison is by text, so equal names at different addresses match.
            return row.kind == LayoutRow::Kind::Picture && row.spec.accessibleName && proxy.spec.accessibleName
                && std::string_view(row.spec.accessibleName) == proxy.spec.accessibleName;
        });
        if (picture != rows.end())
            ReportAsPushButton(edit, picture->control);
        else
            ReportAsPushButton(edit);
    }
}

} // namespace

// The row copies the ControlSpec but not what its pointers refer to: font, text and accessible
// name must outlive the row, as must the control.
LayoutRow::LayoutRow(Picture& picture, const ControlSpec& spec) : control(picture), spec(spec), kind(Kind::Picture) {}
LayoutRow::LayoutRow(Label& label, const ControlSpec& spec) : control(label), spec(spec), kind(Kind::Label) {}
LayoutRow::LayoutRow(LineShape& line, const ControlSpec& spec) : control(line), spec(spec), kind(Kind::Line) {}
LayoutRow::LayoutRow(Edit& edit, const ControlSpec& spec) : control(edit), spec(spec), kind(Kind::Edit) {}
LayoutRow::LayoutRow(RichEdit& edit, const ControlSpec& spec) : control(edit), spec(spec), kind(Kind::RichEdit) {}
LayoutRow::LayoutRow(Panel& panel, const ControlSpec& spec) : control(panel), spec(spec), kind(Kind::Panel) {}

LaidOut LayOut(std::span<const LayoutRow> rows)
{
    LaidOut result;
    std::vector<std::pair<int, Control*>> ranked;
    for (const LayoutRow& row : rows) {
        ApplyKind(row);
        Style(row);
        result.controls.push_back(&row.control);
        // A negative number keeps the control out of the tab order: rows numbered 2, -1, 0 yield
        // the third control, then the first.
        if (row.spec.tabOrder >= 0)
            ranked.emplace_back(row.spec.tabOrder, &row.control);
    }
    ReportProxies(rows);
    // Sorts by number alone and is not stable, so rows sharing a number have no fixed order
    // between them.
    std::ranges::sort(ranked, {}, &std::pair<int, Control*>::first);
    for (const auto& entry : ranked)
        result.tabOrder.push_back(entry.second);
    return result;
}

LaidOut LayOutForm(Form& form, const FormSpec& window, std::span<const LayoutRow> rows)
{
    form.SetBorder(window.border);
    form.SetCaption(window.caption);
    if (window.accessibleName)
        form.SetAccessibleName(window.accessibleName);
    form.SetClientSize(window.clientWidth, window.clientHeight);
    form.SetColour(window.colour);
    // Must precede LayOut, since rows without a font use this one and Style reads the size of
    // text-sized controls there.
    form.SetDefaultFont(window.defaultFont);
    LaidOut laidOut = LayOut(rows);
    form.SetTabOrder(laidOut.tabOrder);
    return laidOut;
}
