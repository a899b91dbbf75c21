/*
 * Builds the master output's controls over the placeholders of the interface file, turns button
 * messages into application commands and stores the window's state in the project. Initialize
 * makes the pictures, the gain view, the routing view, the bus strip and then the buttons, and the
 * first LException ends it. The buttons report to the window, which looks up their command in a
 * table and routes it. WriteProjectData and ReadProjectData have to agree on the order of the
 * fields.
 */
#include "CXAudioControlWnd.h"

#include "CAppError.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CWindowBounds.h"
#include "CXAudioBusGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXAudioOutputManagerGUI.h"
#include "CXButton.h"
#include "CXCommandActions.h"
#include "CXImage.h"
#include "CXStream.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The application commands the buttons send.
constexpr std::int32_t kAppCmdSetMasterOutputs = 5000;
constexpr std::int32_t kAppCmdMasterRecorderWindow = 4016;
constexpr std::int32_t kAppCmdMasterEffxWindow = 4015;
constexpr std::int32_t kAppCmdDocumentsDrawer = 4014;
constexpr std::int32_t kAppCmdPlayListWindow = 4008;

// Each button message and its application command (0: none). Both drawer
// buttons open and close the open-documents drawer.
struct ButtonCommand {
    std::int32_t message;
    std::int32_t command;
};
// A message reaches this table only if it lies between kMsgMasterOutputs and kMsgPlayList, so a
// new button message outside that range also needs a change in ListenToMessageFromController.
constexpr ButtonCommand kButtonCommands[] = {
    {CXAudioControlWnd::kMsgMasterOutputs, kAppCmdSetMasterOutputs},
    {CXAudioControlWnd::kMsgMasterRecorder, kAppCmdMasterRecorderWindow},
    {CXAudioControlWnd::kMsgNothing, 0},
    {CXAudioControlWnd::kMsgMasterEffx, kAppCmdMasterEffxWindow},
    {CXAudioControlWnd::kMsgDocumentsDrawer, kAppCmdDocumentsDrawer},
    {CXAudioControlWnd::kMsgDocumentsManager, kAppCmdDocumentsDrawer},
    {CXAudioControlWnd::kMsgPlayList, kAppCmdPlayListWindow}};
// The button placeholders, in the order they are made.
constexpr std::int32_t kButtonIDs[] = {CXAudioControlWnd::kMsgMasterEffx, CXAudioControlWnd::kMsgDocumentsDrawer,
                                      CXAudioControlWnd::kMsgMasterRecorder, CXAudioControlWnd::kMsgPlayList,
                                      CXAudioControlWnd::kMsgMasterOutputs};

} // namespace

CXAudioControlWnd::CXAudioControlWnd(const std::string& inWindowName, const std::string& inFileName)
    : CXWindow(inWindowName, inFileName)
{
}

CXAudioControlWnd::~CXAudioControlWnd()
{
    // The views go in the order they were made, while implicit destruction would take them in
    // reverse. The base window still exists at this point.
    mGain.reset();
    mRouting.reset();
    mBusStrip.reset();
}

std::int32_t CXAudioControlWnd::CommandOfMessage(std::int32_t inMessage)
{
    // An unknown message and kMsgNothing both end in 0, so callers can't tell them apart by the
    // result.
    for (const ButtonCommand& entry : kButtonCommands)
        if (entry.message == inMessage)
            return entry.command;
    return 0;
}

OSStatus CXAudioControlWnd::Initialize(CAudioGeneratorManagerBase* inDocuments, CAudioOutputManager* inMasterOutputs)
{
    if (inDocuments == nullptr || !IsLoaded())
        return kStatusNilPointer;
    try {
        QWidget* root = GetRootControl();
        CAudioManager* master = nullptr;
        // A failed lookup of bus 0 counts as having no master: the gain view is still built, only
        // without a manager.
        try {
            master = inDocuments->GetAudioManagerByBusID(0);
        } catch (const LException&) {
            master = nullptr;
        }
        // Pictures without a placeholder are skipped. The others go to the bottom of the stacking
        // order, so that they don't cover the controls beside them.
        for (std::int32_t id = 1000; id <= 1003; ++id) {
            if (QWidget* place = CXView::FindHIViewByID(root, {TypeCode("cImg"), id}))
                if (CXImage* image = CXViewCreator::Create<CXImage>(place, place->parentWidget()))
                    image->lower();
        }
        // The member is set before FinishCreate can fail, so after an error the getters may return
        // some views and null for the rest.
        mGain = std::make_unique<CXAudioGeneratorGainCtrlGUI>();
        LException::ThrowIfError(mGain->FinishCreate(root));
        if (master != nullptr)
            LException::ThrowIfError(mGain->SetManager(master));
        mRouting = std::make_unique<CXAudioOutputManagerGUI>();
        LException::ThrowIfError(mRouting->FinishCreate(root));
        if (inMasterOutputs != nullptr)
            LException::ThrowIfError(mRouting->SetManager(inMasterOutputs));
        if (QWidget* strip = CXView::FindHIViewByID(root, {TypeCode("aubG"), kBusStripID})) {
            mBusStrip = std::make_unique<CXAudioBusGUI>();
            LException::ThrowIfError(mBusStrip->FinishCreate(strip));
            // The bus is set before the manager, so that the strip already knows its bus when it
            // is attached. It is the same bus 0 the master was fetched with.
            LException::ThrowIfError(mBusStrip->SetBusID(0));
            // Without a CManager side to the document manager the strip stays unattached, and this
            // is not an error.
            if (auto* documents = dynamic_cast<CManager*>(inDocuments))
                LException::ThrowIfError(mBusStrip->SetManager(documents));
        }
        return BuildButtons();
    } catch (const LException& e) {
        CAppError::DoErrorDebug("CXAudioControlWnd::Initialize() FAILED", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

OSStatus CXAudioControlWnd::BuildButtons()
{
    QWidget* root = GetRootControl();
    for (std::int32_t id : kButtonIDs) {
        QWidget* place = CXView::FindHIViewByID(root, {CXButton::kKind, id});
        // A button missing from the interface file is passed over, but one that can't be created
        // ends the loop and leaves the later ones unmade.
        if (place == nullptr)
            continue;
        CXButton* button = CXViewCreator::Create<CXButton>(place, place->parentWidget());
        if (button == nullptr)
            return kStatusNilPointer;
        // A message set in the interface file is kept. Otherwise the placeholder's ID serves, as
        // these IDs are the button messages themselves.
        if (button->GetValueMessage() == 0)
            button->SetValueMessage(id);
        button->AddListener(this);
    }
    return kStatusNoErr;
}

void CXAudioControlWnd::Close()
{
    // Only hides the top-level window; the views and their managers stay in place for the next
    // time it is shown.
    window()->hide();
}

OSStatus CXAudioControlWnd::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // The range is 1210 to 1216. Message 1212 is taken here as well, but its command is 0 and
    // nothing is routed.
    const bool isButton = inMessage >= kMsgMasterOutputs && inMessage <= kMsgPlayList;
    if (!isButton)
        return CTimePollReceiver::ListenToMessageFromController(inMessage, inParam);
    if (const std::int32_t command = CommandOfMessage(inMessage); command != 0)
        CXCommandActions::Route(command);
    return kStatusNoErr;
}

OSStatus CXAudioControlWnd::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        const Rect bounds = CWindowBounds::GetGlobalBounds(window());
        CWindowBounds::WriteHead(*inStream, GetProjectClientIDCode(), GetProjectVersion());
        // The order is head, bounds, visible flag, a 0 and the bounds again.
        CWindowBounds::Write(*inStream, bounds);
        *inStream << static_cast<int>(window()->isVisible() ? 1 : 0) << 0;
        CWindowBounds::Write(*inStream, bounds);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}

OSStatus CXAudioControlWnd::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        // A head that doesn't match ends the read before the window is touched.
        if (const OSStatus status = CWindowBounds::ReadHead(*inStream, GetProjectClientIDCode(), GetProjectVersion());
            status != kStatusNoErr)
            return status;
        const Rect bounds = CWindowBounds::Read(*inStream);
        // The place is restored before the visibility, so the window doesn't appear at its old
        // position first. An exception further on leaves these bounds applied.
        CWindowBounds::RestoreBounds(window(), bounds);
        int visible = 0;
        *inStream >> visible;
        window()->setVisible(visible != 0);
        int reserved = 0;
        *inStream >> reserved;
        // The second bounds are read only to move the marker to the end of the record; without
        // this the length would be short and the next reader would start inside it.
        CWindowBounds::Read(*inStream);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
}
