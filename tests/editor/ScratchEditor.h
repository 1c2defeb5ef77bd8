#pragma once
// An editor window working in a scratch game directory of its own: the
// directory becomes the current one, gets a "vmobs.dat" written from the
// given roster, and the window loads it and is shown with the focus on the
// monster number, as after start-up. The old current directory comes back
// when the session ends.

#include "editor/Monedit.h"
#include "tests/support/ScratchDir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// A roster for editing that differs from the stock set everywhere. Record 1
// carries colour codes in all three texts: Name "`4Red`2Orc", Weapon
// "`9Club", Death "`@Splat"; Hit Points 15, Experience 5, Strength 7, Gold 9.
TMonsterRoster EditingRoster();

class ScratchEditor {
public:
    explicit ScratchEditor(const TMonsterRoster& file = EditingRoster());
    ~ScratchEditor();
    ScratchEditor(const ScratchEditor&) = delete;
    ScratchEditor& operator=(const ScratchEditor&) = delete;

    TMonedit* operator->() const { return window_.get(); }
    TMonedit& Window() const { return *window_; }

    // The control of that name.
    template <class T>
    T& Get(const QString& name) const { return dynamic_cast<T&>(find(name)); }
    Control* Focused() const { return window_->ActiveControl(); }
    // The name of the control with the focus, "" for none.
    QString FocusedName() const;
    // The highlight lines that show, by name.
    QStringList VisibleLines() const;

    // Keys for the control with the focus, one a character: "\b" Backspace,
    // "\x1b" Esc, "\r" Enter, "\x04" End, "\x7f" Delete, "\t" Tab,
    // "\x02" Shift+Tab; any other character is typed.
    void Press(const QString& keys) const;

    QByteArray FileBytes() const;
    const QByteArray& FileBytesAtStart() const { return original_; }
    // The roster as "vmobs.dat" holds it now.
    TMonsterRoster FileRoster() const;

private:
    Control& find(const QString& name) const;

    ScratchDir dir_{ScratchDir::Use::AsCurrent};
    QByteArray original_;
    std::unique_ptr<TMonedit> window_;
};
