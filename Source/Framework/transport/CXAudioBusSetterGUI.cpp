/*
 * Links a pop-up menu of audio busses with the current generator. FinishCreate fills the menu from
 * the generator manager and then registers for its messages. A choice in the menu travels through
 * ListenToMessageFromController to the generator as kAGCmdSetAudioBus; the same command arriving
 * in ListenFromManager makes the menu show the generator's bus again. The menu's item order has to
 * agree with BusIDToMenuItem and MenuItemToBusID, which translate in both directions.
 */
#include "CXAudioBusSetterGUI.h"

#include <QMenu>

#include "CAudioGenerator.h"
#include "CAudioGeneratorManagerBase.h"
#include "CXMenuController.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kBusSetterSignature = TypeCode("aubS");
constexpr const char* kFallbackItemName = "MenuItem";
} // namespace

CXAudioBusSetterGUI::CXAudioBusSetterGUI() = default;

CXAudioBusSetterGUI::~CXAudioBusSetterGUI() = default;

OSStatus CXAudioBusSetterGUI::FinishCreate(QWidget* inPlaceholder)
{
    if (inPlaceholder == nullptr) {
        CXViewCreator::ReportFailure("CXAudioBusSetterGUI::FinishCreate() FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    // A layout without this control is accepted: mBusPopup stays null, and the other methods check
    // for that.
    QWidget* control = CXView::FindHIViewByID(inPlaceholder, {kBusSetterSignature, kMsgOutAudioBusMenu});
    if (control != nullptr) {
        CAudioGeneratorManagerBase* documents = CAudioGeneratorManagerBase::GetAudioGeneratorManager();
        if (documents == nullptr)
            return kErrNilPointer;
        mBusPopup = std::make_unique<CXBevelController>(control);
        mBusPopup->SetControlCommandID(kMsgOutAudioBusMenu);
        if (mBusPopup->GetMacMenuH() == nullptr)
            mBusPopup->SetMacMenuH(new QMenu(control));
        mBusPopup->DeleteAllMenuItems();
        const std::uint32_t auxBusses = documents->GetNumOfAuxAudioBusses();
        std::string previous = kFallbackItemName;
        const auto append = [&](std::int32_t inBus) {
            std::string name = documents->GetAudioBusDescriptor(inBus);
            // A bus without a name repeats the name of the entry before it, or the fallback name
            // if it is the first.
            if (name.empty())
                name = previous;
            mBusPopup->AppendMenu(name, true);
            previous = name;
        };
        // Bus 0 comes first, then a separator and the auxiliary busses from 1. Two auxiliary
        // busses thus give bus 0, separator, bus 1, bus 2.
        append(0);
        if (auxBusses != 0) {
            mBusPopup->AppendMenuSeparator();
            for (std::uint32_t bus = 1; bus <= auxBusses; ++bus)
                append(static_cast<std::int32_t>(bus));
        }
        // The selection is set before this object becomes a receiver, so the initial value is not
        // taken for a user's choice. A missing generator is no failure here, as the status is
        // ignored.
        DoUpdateOutAudioBusCntrl();
        mBusPopup->AddReceiver(this);
    }
    for (std::int32_t id : {7101, 7102, 7100})
        if (QWidget* hidden = CXView::FindHIViewByID(inPlaceholder, {kBusSetterSignature, id}))
            hidden->setVisible(false);
    return kStatusNoErr;
}

OSStatus CXAudioBusSetterGUI::DoUpdateOutAudioBusCntrl()
{
    const CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr)
        return kErrNilPointer;
    if (mBusPopup != nullptr) {
        const std::uint16_t item = BusIDToMenuItem(generator->GetCurrentAudioBusID());
        mBusPopup->SetCurrentMenuItem(item);
        // The control's own caption is set separately, to the text of the selected item.
        if (QWidget* control = mBusPopup->GetControlRef())
            control->setProperty("text", QString::fromStdString(mBusPopup->GetMenuItemText(item)));
    }
    return kStatusNoErr;
}

OSStatus CXAudioBusSetterGUI::DoOutAudioBusCntrl()
{
    CAudioGenerator* generator = GetGenerator();
    if (generator == nullptr)
        return kErrNilPointer;
    if (mBusPopup == nullptr)
        return kStatusNoErr;
    std::int32_t bus = MenuItemToBusID(mBusPopup->GetCurrentMenuItem());
    // The command gets the address of a local variable, which is valid only during the call.
    return generator->DoCommand(kAGCmdSetAudioBus, &bus);
}

OSStatus CXAudioBusSetterGUI::SetManagerSelf()
{
    return DoUpdateOutAudioBusCntrl();
}

OSStatus CXAudioBusSetterGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kMsgOutAudioBusMenu)
        return DoOutAudioBusCntrl();
    return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXAudioBusSetterGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (inMessage != kAGCmdSetAudioBus) {
        CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    // Receiving is off while the menu changes, so that the update is not sent back as a new
    // command. It is switched on again only if it was on before.
    const bool wasReceiving = IsReceiving();
    StopReceiving();
    DoUpdateOutAudioBusCntrl();
    if (wasReceiving)
        StartReceiving();
}
