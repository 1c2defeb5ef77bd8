/*
 * Writes a roster into a scratch directory, opens a real editor window on it, and lets tests reach
 * its controls by name, send it keys and read the file back. The constructor depends on its order:
 * directory, file, a copy of the file's bytes, then the window, which reads the file as it is
 * built. Window and disk are read separately, so a test can tell an edit from a save.
 */
#include "tests/editor/ScratchEditor.h"

#include "platform/Control.h"
#include "roster/MonsterFile.h"
#include "tests/support/UserInput.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <stdexcept>

TMonsterRoster EditingRoster()
{
    TMonsterRoster roster;
    for (int n = 1; n <= MonsterCount; ++n) {
        TMonster& m = roster[n];
        const std::string tag = std::to_string(n);
        m.Name.Assign("Sample name " + tag);
        m.Weapon.Assign("Sample weapon " + tag);
        m.Death.Assign("Sample death " + tag);
        // Each number field has its own offset, so record 5 has Hit Points 1005 and Gold 4005, and
        // a value in the wrong field or record shows.
        m.HitPoints = 1000 + n;
        m.ExpPoints = 2000 + n;
        m.Strength = 3000 + n;
        m.Gold = 4000 + n;
    }
    TMonster& first = roster[1];
    first.Name.Assign("`4Red`2Orc");
    first.Weapon.Assign("`9Club");
    first.Death.Assign("`@Splat");
    first.HitPoints = 15;
    first.ExpPoints = 5;
    first.Strength = 7;
    first.Gold = 9;
    return roster;
}

ScratchEditor::ScratchEditor(const TMonsterRoster& file)
{
    // Checked first, because SaveRoster is given no directory and writes to the current one.
    if (!dir_.IsValid())
        throw std::runtime_error("no scratch directory");
    SaveRoster(file);
    // Taken before the window exists, so a write during start-up would show as well.
    original_ = FileBytes();
    window_ = std::make_unique<TMonedit>();
    ShowAndExpose(*window_);
}

ScratchEditor::~ScratchEditor() = default;

Control& ScratchEditor::find(const QString& name) const
{
    for (Control* control : window_->Controls())
        if (control->Name() == name.toStdString())
            return *control;
    throw std::invalid_argument("no control " + name.toStdString());
}

QString ScratchEditor::FocusedName() const
{
    return Focused() ? QString::fromStdString(Focused()->Name()) : QString();
}

QStringList ScratchEditor::VisibleLines() const
{
    QStringList shown;
    for (const char* line : {"SaveLine", "QuitLine", "PreviousLine", "NextLine", "onedef", "alldef"})
        if (Get<LineShape>(line).Visible())
            shown << line;
    return shown;
}

void ScratchEditor::Press(const QString& keys) const
{
    for (const QChar ch : keys) {
        // Looked up again for each character, since a key may move the focus: in "\t\r" the Enter
        // goes to the control that Tab reached.
        Control* target = Focused();
        if (!target)
            throw std::logic_error("no control has the focus");
        switch (ch.unicode()) {
        case '\b': PressKey(*target, Qt::Key_Backspace); break;
        case '\x1b': PressKey(*target, Qt::Key_Escape); break;
        case '\r': PressKey(*target, Qt::Key_Return); break;
        case '\x04': PressKey(*target, Qt::Key_End); break;
        case '\x7f': PressKey(*target, Qt::Key_Delete); break;
        case '\t': PressKey(*target, Qt::Key_Tab); break;
        case '\x02': PressKey(*target, Qt::Key_Backtab, Qt::ShiftModifier); break;
        default: TypeText(*target, QString(ch)); break;
        }
    }
}

QByteArray ScratchEditor::FileBytes() const
{
    QFile file(dir_.Path() + "/" + MonsterFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TMonsterRoster ScratchEditor::FileRoster() const
{
    TMonsterRoster roster;
    LoadRoster(roster, (dir_.Path() + "/" + MonsterFile).toStdString());
    return roster;
}
