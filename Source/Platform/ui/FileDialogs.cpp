/*
 * Decides which files a dialog shows and hands out the installed dialogs, or a scripted default
 * while none is installed.
 */
#include "FileDialogs.h"

#include "FileSystem.h"
#include "ScriptedFileDialogs.h"

namespace {

FileDialogs* sInstalled = nullptr;

} // namespace

bool FileDialogFilter::Shows(const std::string& inPath) const
{
    if (FileSystem::IsFolder(inPath) || IsEmpty())
        return true;
    // The name test comes first, so file information is read only when the name was not accepted.
    // If that read fails, the file stays hidden.
    if (acceptsName && acceptsName(FileSystem::GetName(inPath)))
        return true;
    if (acceptsType) {
        FileInfo info;
        if (FileSystem::GetFileInfo(inPath, info) == 0 && acceptsType(info.fileType))
            return true;
    }
    return false;
}

FileDialogs& FileDialogs::Get()
{
    static ScriptedFileDialogs sDefault;
    return sInstalled != nullptr ? *sInstalled : sDefault;
}

FileDialogs* FileDialogs::Installed()
{
    return sInstalled;
}

FileDialogs* FileDialogs::Install(FileDialogs* inDialogs)
{
    FileDialogs* previous = sInstalled;
    sInstalled = inDialogs;
    return previous;
}
