#pragma once
// The scratch folder (tests/scratch/ScratchFolder.h) for the tests that work with Qt's
// types: the same fresh, empty folder, removed with everything in it when
// the test is done, with names and contents as QString and QByteArray. For a
// test of code that works in the current directory, it is the current
// directory meanwhile, with a state directory of its own (XDG_STATE_HOME,
// where the editor keeps its recovery copies); the old ones come back.

#include "tests/scratch/ScratchFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>
#include <string>

#include <sys/stat.h>

class ScratchDir {
public:
    enum class Use { Aside, AsCurrent };

    explicit ScratchDir(Use use = Use::Aside)
        : home_(use == Use::AsCurrent ? QDir::currentPath() : QString()), stateHome_(qgetenv("XDG_STATE_HOME"))
    {
        if (use == Use::AsCurrent) {
            QDir::setCurrent(Path());
            qputenv("XDG_STATE_HOME", state_.emplace().File().c_str());
        }
    }
    ~ScratchDir()
    {
        if (!home_.isEmpty()) {
            QDir::setCurrent(home_);
            qputenv("XDG_STATE_HOME", stateHome_);
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool IsValid() const { return std::filesystem::is_directory(dir_.Path()); }
    // The state directory of a scratch current directory.
    QString StatePath() const { return state_ ? QString::fromStdString(state_->File()) : QString(); }
    // The directory, or name in it.
    QString Path(const QString& name = {}) const
    {
        const QString dir = QString::fromStdString(dir_.File());
        return name.isEmpty() ? dir : dir + '/' + name;
    }
    std::string StdPath(const QString& name = {}) const { return QFile::encodeName(Path(name)).toStdString(); }

    // Writes name anew with bytes; mode, when given, is set afterwards.
    bool Write(const QByteArray& bytes, const QString& name, int mode = -1) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return mode < 0 || ::chmod(QFile::encodeName(Path(name)), mode_t(mode)) == 0;
    }
    // What name holds; "<unreadable>" when it does not open.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Every name in the directory or one of its folders, hidden ones
    // included, in order.
    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(Path(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

private:
    QString home_;
    QByteArray stateHome_;
    ScratchFolder dir_;
    std::optional<ScratchFolder> state_;
};
