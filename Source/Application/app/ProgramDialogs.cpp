/*
 * Installs Qt file dialogs if none are installed, and withdraws them before they are destroyed
 * unless others have replaced them.
 */
#include "ProgramDialogs.h"

#include "FileDialogs.h"
#include "QtFileDialogs.h"

ProgramDialogs::ProgramDialogs()
{
    if (FileDialogs::Installed() != nullptr)
        return;
    mDialogs = std::make_unique<QtFileDialogs>();
    FileDialogs::Install(mDialogs.get());
}

ProgramDialogs::~ProgramDialogs()
{
    if (mDialogs && FileDialogs::Installed() == mDialogs.get())
        FileDialogs::Install(nullptr);
}
