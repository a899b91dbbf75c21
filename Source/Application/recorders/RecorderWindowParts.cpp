/*
 * Holds the building steps common to the recorder windows: wiring the OK button, making the
 * background images and creating the recorder views. The first two quietly skip what the interface
 * lacks, while the views are required and report failure by throwing LException. Ownership of the
 * views goes to the caller's pointers.
 */
#include "RecorderWindowParts.h"

#include <QPushButton>

#include "CAudioRecorder.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioGeneratorRecCtrlGUI.h"
#include "CXAudioRecorderGUI.h"
#include "CXDialogWindow.h"
#include "CXImage.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "LException.h"

namespace RecorderWindowParts {

void ConnectOK(CXWindow& ioWindow)
{
    QWidget* root = ioWindow.GetRootControl();
    auto* ok = root != nullptr ? root->findChild<QPushButton*>("ok") : nullptr;
    if (ok == nullptr)
        return;
    CXWindow* window = &ioWindow;
    // The window is the connection's context object, so Qt drops the connection when the window
    // dies and the captured pointer is not used afterwards. HandleCommand is looked up at the
    // click, so connecting from a constructor still reaches the derived override.
    QObject::connect(ok, &QPushButton::clicked, window, [window] { window->HandleCommand(kCmdDialogOK); });
}

void MakeImages(QWidget* inRoot, std::initializer_list<std::int32_t> inIDs)
{
    if (inRoot == nullptr)
        return;
    // Each image goes below its siblings in turn, so with 1000, 1001, 1002 under one parent the
    // last, 1002, ends up lowest.
    for (std::int32_t id : inIDs)
        if (CXImage* image = CXViewCreator::FindOrCreate<CXImage>(inRoot, id); image != nullptr)
            image->lower();
}

void BuildRecorderViews(QWidget* inRoot, CAudioRecorder* inRecorder,
                        std::unique_ptr<CXAudioGeneratorGainCtrlGUI>& outGain,
                        std::unique_ptr<CXAudioGeneratorRecCtrlGUI>& outTransport,
                        std::unique_ptr<CXAudioRecorderGUI>& outDisplay)
{
    // Checked first, so a null recorder leaves the caller's three pointers unchanged.
    LException::ThrowIfNil(inRecorder);
    outGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
    LException::ThrowIfError(outGain->FinishCreate(inRoot));
    LException::ThrowIfError(outGain->SetManager(inRecorder));
    outTransport = std::make_unique<CXAudioGeneratorRecCtrlGUI>();
    LException::ThrowIfError(outTransport->FinishCreate(inRoot));
    LException::ThrowIfError(outTransport->SetManager(inRecorder));
    outDisplay = std::make_unique<CXAudioRecorderGUI>();
    LException::ThrowIfError(outDisplay->FinishCreate(inRoot));
    outDisplay->SetManager(inRecorder);
}

} // namespace RecorderWindowParts
