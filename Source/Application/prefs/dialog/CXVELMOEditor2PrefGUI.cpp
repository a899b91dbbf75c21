/*
 * Shows part of the editor group's record and sends changes back as commands, driven by two tables
 * that tie a control to its command and its offset. FinishCreate builds the controls, the
 * extension fields and the pause field. SetManagerSelf fills them from the group, and
 * ListenToMessageFromController looks the message up in the same tables. A setting is therefore
 * added mainly by adding rows, not code.
 */
#include "CXVELMOEditor2PrefGUI.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "CAppError.h"
#include "CVELMOEditorPref.h"
#include "CXControlWrapper.h"
#include "CXEditNumCntrl.h"
#include "CXTextControl.h"
#include "SheetControls.h"
#include "StatusCodes.h"

namespace {

using Pane = CXVELMOEditor2PrefGUI;
using Group = CVELMOEditorPref;

// How a control shows its 16-bit field: the stored value itself, on for
// any value but 0, or on only for a value above 0 (so -1 shows off).
enum class Shown { kValue, kNonZero, kPositive };

struct Field {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
    Shown shown;
};
// The last column matters for showing alone. In the other direction the control's value goes out
// as it is.
constexpr Field kFields[] = {
    {Pane::kDitherOnSave, 4039, Group::kDitherOnSave, Shown::kValue},
    {Pane::kNoDitherOn24Bit, 4040, Group::kNoDitherOn24Bit, Shown::kNonZero},
    {Pane::kDitherCDImage, 4042, Group::kDitherCDImage, Shown::kValue},
    {Pane::kDitherRecord, 4043, Group::kDitherRecord, Shown::kNonZero},
    {Pane::kRecFormatMenu, 4044, Group::kRecFormat, Shown::kValue},
    {Pane::kRecResolutionMenu, 4045, Group::kRecResolution, Shown::kValue},
    {Pane::kRecChannelsMenu, 4046, Group::kRecStereoMono, Shown::kValue},
    {Pane::kRecAskPrms, 4047, Group::kRecAskPrms, Shown::kPositive},
    {Pane::kUseDefaultPause, 4051, Group::kUseDefaultPause, Shown::kPositive},
    {Pane::kEmphasisDefault, 4053, Group::kEmphasisDefault, Shown::kPositive},
    {Pane::kCopyProtDefault, 4054, Group::kCopyProtDefault, Shown::kPositive},
};
// The same controls as in kFields, as the flat list that WrapControls takes. A control named there
// but not here would have no wrapper, so it would neither show its value nor send one.
constexpr std::int32_t kControlIDs[] = {Pane::kDitherOnSave,    Pane::kNoDitherOn24Bit,    Pane::kDitherCDImage,
                                        Pane::kDitherRecord,    Pane::kRecFormatMenu,      Pane::kRecResolutionMenu,
                                        Pane::kRecChannelsMenu, Pane::kRecAskPrms,         Pane::kUseDefaultPause,
                                        Pane::kEmphasisDefault, Pane::kCopyProtDefault};

struct Extension {
    std::int32_t control;
    std::int32_t command;
    std::uint32_t offset;
};
// The row number is also the index into mExtensions, so the array needs a place for each row.
constexpr Extension kExtensions[] = {
    {Pane::kAIFFExtension, 4048, Group::kAIFFExtension},
    {Pane::kWAVEExtension, 4049, Group::kWAVEExtension},
    {Pane::kSDIIExtension, 4050, Group::kSDIIExtension},
};
constexpr std::int32_t kPauseCommand = 4052;
constexpr const char* kFailure = "CXVELMOEditor2PrefGUI::FinishCreate() FAILED";

// For a stored -1 the answers are 1 under kNonZero, 0 under kPositive and -1 under kValue. For 2
// they are 1, 1 and 2.
std::int32_t ShownValue(Shown inRule, std::int16_t inStored)
{
    switch (inRule) {
    case Shown::kNonZero:
        return inStored != 0 ? 1 : 0;
    case Shown::kPositive:
        return inStored > 0 ? 1 : 0;
    case Shown::kValue:
        break;
    }
    return inStored;
}

} // namespace

CXVELMOEditor2PrefGUI::CXVELMOEditor2PrefGUI() : CXPrefPaneGUI(kSignature) {}

CXVELMOEditor2PrefGUI::~CXVELMOEditor2PrefGUI() = default;

CVELMOEditorPref* CXVELMOEditor2PrefGUI::Group() const
{
    // Null for a missing manager or one of another type, which the callers test for.
    return dynamic_cast<CVELMOEditorPref*>(GetManager());
}

CXTextControl* CXVELMOEditor2PrefGUI::GetExtensionField(std::int32_t inID) const
{
    for (std::size_t i = 0; i < std::size(kExtensions); ++i)
        if (kExtensions[i].control == inID)
            return mExtensions[i];
    return nullptr;
}

OSStatus CXVELMOEditor2PrefGUI::FinishCreate(QWidget* inPane)
{
    // The standard controls come first. If one is missing, the text fields and the pause field are
    // not made at all.
    if (const OSStatus status = WrapControls(inPane, kControlIDs, kFailure); status != kStatusNoErr)
        return status;
    for (std::size_t i = 0; i < std::size(kExtensions); ++i) {
        mExtensions[i] = SheetControls::Make<CXTextControl>(inPane, CXTextControl::kKind, kExtensions[i].control);
        if (mExtensions[i] == nullptr) {
            CAppError::DoErrorDebug(kFailure, kStatusNilPointer);
            return kStatusNilPointer;
        }
        // The field reports changes under its own ID, which is what ListenToMessageFromController
        // compares with the table.
        mExtensions[i]->SetValueMessage(kExtensions[i].control);
        mExtensions[i]->AddReceiver(this);
    }
    // The pause field accepts 0 up to kMaxPause and reports to this pane.
    mPause = SheetControls::MakeNumField(inPane, kDefaultPause, 0, kMaxPause, 0, this);
    if (mPause == nullptr) {
        CAppError::DoErrorDebug(kFailure, kStatusNilPointer);
        return kStatusNilPointer;
    }
    return kStatusNoErr;
}

OSStatus CXVELMOEditor2PrefGUI::SetManagerSelf()
{
    CVELMOEditorPref* group = Group();
    if (group == nullptr)
        return kStatusNilPointer;
    // Keeps the pane from answering its own updates with commands while the fields are filled.
    StopReceiving();
    // The cast makes the stored 16 bits signed: 0xFFFF becomes -1, which a kPositive control shows
    // as off.
    for (const Field& field : kFields)
        ShowValue(field.control, ShownValue(field.shown, static_cast<std::int16_t>(group->Get16(field.offset))));
    for (std::size_t i = 0; i < std::size(kExtensions); ++i)
        if (mExtensions[i] != nullptr)
            mExtensions[i]->SetDescriptor(group->GetExtension(kExtensions[i].offset));
    // Uses ShowNumber, which silences the field itself while the value is set and accepts a null
    // field.
    ShowNumber(mPause, group->GetDefaultPause());
    StartReceiving();
    return kStatusNoErr;
}

OSStatus CXVELMOEditor2PrefGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (Group() == nullptr)
        return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
    // The pause has its own branch because it is a number field and stands in neither table.
    if (inMessage == kDefaultPause) {
        if (mPause == nullptr)
            return kStatusNoErr;
        std::int32_t value = mPause->GetValue();
        return GetManager()->DoCommand(kPauseCommand, &value);
    }
    for (std::size_t i = 0; i < std::size(kExtensions); ++i) {
        if (kExtensions[i].control != inMessage)
            continue;
        if (mExtensions[i] == nullptr)
            return kStatusNoErr;
        // A length-prefixed copy of the text (at most 255 bytes); the group
        // keeps what fits its field.
        const std::string text = mExtensions[i]->GetDescriptor();
        Str255 extension = {0};
        // The first byte holds the length and the text follows: ".aiff" becomes 5 and its five
        // characters. A text of 300 bytes is cut to 255, the most that one length byte can express
        // and that fits behind it.
        const std::size_t length = std::min<std::size_t>(text.size(), 255);
        extension[0] = static_cast<unsigned char>(length);
        std::memcpy(extension + 1, text.data(), length);
        return GetManager()->DoCommand(kExtensions[i].command, extension);
    }
    for (const Field& field : kFields) {
        if (field.control != inMessage)
            continue;
        CXControlWrapper* control = GetControl(inMessage);
        if (control == nullptr)
            return kStatusNoErr;
        // The control's value is sent, not the old stored one. A field holding -1 that shows off
        // is thus replaced by the control's own value once the user changes it.
        std::int32_t value = control->GetValue();
        return GetManager()->DoCommand(field.command, &value);
    }
    // Reached when the message is neither the pause, an extension nor a control in kFields.
    return CXPrefPaneGUI::ListenToMessageFromController(inMessage, inParam);
}
