/*
 * Extends the generator document window with a channel selector and a bus view for a live input.
 * Initialize first checks the input and its manager, then lets the base class bind its views, and
 * then builds the two extra ones. The first failing status ends it, and views made by then stay.
 * HandleCommand translates OK into document command 207.
 */
#include "CXAudioInputWnd.h"

#include "CAudioInput.h"
#include "CAudioInputManager.h"
#include "CCommandHandler.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioInputManagerGUI.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kCmdOK = static_cast<std::int32_t>(TypeCode("ok  "));
constexpr std::int32_t kCmdDocumentOK = 207;

} // namespace

CXAudioInputWnd::CXAudioInputWnd(const std::string& inWindowName, const std::string& inFileName,
                                 CCommandHandler* inHandler)
    : CXAudioGeneratorDocWnd(inWindowName, inFileName, inHandler)
{
}

// Defined here, where the view types are complete; the header only declares them, and unique_ptr
// needs the full type to delete.
CXAudioInputWnd::~CXAudioInputWnd() = default;

OSStatus CXAudioInputWnd::Initialize(CAudioGenerator* inGenerator)
{
    // The cast also gives null for a generator that is no CAudioInput, and the test comes before
    // anything is built.
    auto* input = dynamic_cast<CAudioInput*>(inGenerator);
    if (input == nullptr || input->GetInputManager() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    if (const OSStatus status = CXAudioGeneratorDocWnd::Initialize(inGenerator); status != kStatusNoErr)
        return status;
    QWidget* root = GetRootControl();
    if (root == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    mChannels = std::make_unique<CXAudioInputManagerGUI>();
    if (const OSStatus status = mChannels->FinishCreate(root); status != kStatusNoErr)
        return status;
    mChannels->SetManager(input->GetInputManager());
    mBus = std::make_unique<CXAudioBusSetterGUI>();
    if (const OSStatus status = mBus->FinishCreate(root); status != kStatusNoErr)
        return status;
    return mBus->SetManager(input);
}

bool CXAudioInputWnd::HandleCommand(std::int32_t inCommand)
{
    if (inCommand == kCmdOK) {
        if (CCommandHandler* handler = GetCommandHandler(); handler != nullptr)
            handler->ObeyCommand(kCmdDocumentOK, nullptr);
        return true;
    }
    return CXAudioGeneratorDocWnd::HandleCommand(inCommand);
}
