#pragma once
// A fresh, empty current directory for one test, with a state directory of
// its own (XDG_STATE_HOME, where the recovery copies go); the old ones come
// back when it goes.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

class ScratchDir {
public:
    ScratchDir() : home_(QDir::currentPath()), stateHome_(qgetenv("XDG_STATE_HOME"))
    {
        QDir::setCurrent(dir_.path());
        qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    }
    ~ScratchDir()
    {
        QDir::setCurrent(home_);
        qputenv("XDG_STATE_HOME", stateHome_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool IsValid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }
    QString StatePath() const { return state_.path(); }

private:
    QString home_;
    QByteArray stateHome_;
    QTemporaryDir dir_;
    QTemporaryDir state_;
};
