#pragma once
// A fresh, empty current directory for one test; the old one comes back when
// it goes.

#include <QDir>
#include <QTemporaryDir>

class ScratchDir {
public:
    ScratchDir() : home_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchDir() { QDir::setCurrent(home_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool IsValid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }

private:
    QString home_;
    QTemporaryDir dir_;
};
