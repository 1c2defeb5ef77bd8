#pragma once
// A fresh, empty directory for one test, removed with everything in it when
// the test is done; for a test of code that works in the current directory,
// it is the current directory meanwhile, with a state directory of its own
// (XDG_STATE_HOME, where the editor keeps its recovery copies); the old ones
// come back.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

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
            QDir::setCurrent(dir_.path());
            qputenv("XDG_STATE_HOME", QFile::encodeName(state_.emplace().path()));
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

    bool IsValid() const { return dir_.isValid(); }
    // The state directory of a scratch current directory.
    QString StatePath() const { return state_ ? state_->path() : QString(); }
    // The directory, or name in it.
    QString Path(const QString& name = {}) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }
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
    QTemporaryDir dir_;
    std::optional<QTemporaryDir> state_;
};
