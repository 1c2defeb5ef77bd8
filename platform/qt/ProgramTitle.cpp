/*
 * Names the program after its executable, without the last suffix: Qt supplies the path once the
 * application object exists, /proc before that.
 */
#include "platform/ProgramTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

std::string ProgramTitle()
{
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.stem().string();
}
