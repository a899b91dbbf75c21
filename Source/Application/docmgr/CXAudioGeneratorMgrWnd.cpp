/*
 * Builds the drawer's views, routes its buttons to the document table, and saves and restores its
 * state with the project. Initialize has to succeed before the buttons do anything: it fills
 * mTable and mScroller first and only then gives the buttons their messages. WriteProjectData and
 * ReadProjectData mirror each other field by field, so a change to one needs the same change in
 * the other.
 */
#include "CXAudioGeneratorMgrWnd.h"

#include "CAudioGeneratorManager.h"
#include "CWindowBounds.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXButton.h"
#include "CXScrollerView.h"
#include "CXStream.h"
#include "CXView.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {
constexpr std::int16_t kTitleList = 1004;
constexpr std::int16_t kTitleEntry = 3;
constexpr std::int32_t kFirstHeader = 1000;
constexpr std::int32_t kLastHeader = 1001;
constexpr std::int32_t kFirstButton = 1251;
constexpr std::int32_t kLastButton = 1256;
} // namespace

CXAudioGeneratorMgrWnd::CXAudioGeneratorMgrWnd(const std::string& inWindowName, const std::string& inFileName,
                                               QWidget* inParentWindow, std::uint32_t inPreferredEdge)
    : CXDrawerWindow(inWindowName, inFileName, inParentWindow, inPreferredEdge)
{
    mIDCode = kProjectIDCode;
    setWindowTitle(QStringLiteral("Documents"));
}

CXAudioGeneratorMgrWnd::~CXAudioGeneratorMgrWnd() = default;

OSStatus CXAudioGeneratorMgrWnd::Initialize(CAudioGeneratorManager* inDocuments)
{
    if (inDocuments == nullptr)
        return kErrNilPointer;
    const OSStatus status =
        BuildTableDrawer({kTableID, kFirstHeader, kLastHeader, kFirstButton, kLastButton, kTitleList, kTitleEntry},
                         static_cast<CManager*>(inDocuments), mTable, mScroller);
    if (status != kStatusNoErr)
        return status;
    // A placeholder that is missing or is not a CXButton is passed over, and the drawer still
    // opens. Button 1251, for example, sends 2000, the table's open-files message.
    for (const ButtonMessage& entry : kButtons)
        if (auto* button = dynamic_cast<CXButton*>(CXView::GetXViewRef(FindControlByID({CXButton::kKind, entry.button})));
            button != nullptr)
            button->SetValueMessage(entry.message);
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorMgrWnd::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        // The head goes first because ReadProjectData checks it before it reads the bounds and the
        // flag.
        CWindowBounds::WriteHead(*inStream, GetProjectClientIDCode(), GetProjectVersion());
        CWindowBounds::Write(*inStream, CWindowBounds::GetGlobalBounds(this));
        *inStream << static_cast<int>(GetDrawerState() == kWindowDrawerOpen ? 1 : 0);
        // The length is the distance the stream's marker moved; a caller that does not want it
        // passes null.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CXAudioGeneratorMgrWnd::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        // A head that is not accepted ends the read before Show or Hide, so the drawer keeps its
        // present state.
        if (const OSStatus status = CWindowBounds::ReadHead(*inStream, GetProjectClientIDCode(), GetProjectVersion());
            status != kStatusNoErr)
            return status;
        // The drawer follows its parent: the stored place is not used.
        CWindowBounds::Read(*inStream);
        int visible = 0;
        *inStream >> visible;
        if (visible != 0)
            Show();
        else
            Hide();
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
