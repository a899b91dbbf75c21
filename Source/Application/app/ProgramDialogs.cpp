#include "ProgramDialogs.h"

#include "FileDialogs.h"
#include "QtFileDialogs.h"

ProgramDialogs::ProgramDialogs()
{
    mPrevious = FileDialogs::Install(nullptr);
    if (mPrevious != nullptr) {
        FileDialogs::Install(mPrevious);
        return;
    }
    mDialogs = std::make_unique<QtFileDialogs>();
    FileDialogs::Install(mDialogs.get());
}

ProgramDialogs::~ProgramDialogs()
{
    if (mDialogs)
        FileDialogs::Install(mPrevious);
}
