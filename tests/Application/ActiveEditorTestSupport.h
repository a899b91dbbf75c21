#pragma once
// Test support of the application: a file opened as the command line opens
// it, in an editor window made the active one as a user's click would.

#include <filesystem>

#include <QTest>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CVelmoraApp.h"
#include "CXWindow.h"

namespace apptest {

// The file's editor document, its window active; null when it did not open.
inline CAudioFileEditorDoc* OpenInActiveEditor(CVelmoraApp& ioApp, const std::filesystem::path& inFile)
{
    if (ioApp.OpenDocument(inFile.string()) != 0)
        return nullptr;
    CAudioFileEditorDoc* document = nullptr;
    for (CAudioGeneratorDoc* each : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(each))
            document = editor;
    CXWindow* window = document != nullptr ? document->GetDocWindow() : nullptr;
    if (window == nullptr)
        return nullptr;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 10000) ? document : nullptr;
}

} // namespace apptest
