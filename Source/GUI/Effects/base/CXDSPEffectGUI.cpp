/*
 * Gives effect panels the tools to build and wire their controls. A panel first takes in the
 * subviews of its host, because the sliders, menus and buttons are then searched for among its own
 * children. Each control found is made to report to the panel, and a missing one yields null so
 * that a panel can work with a partial layout. Menu controllers are owned here, while sliders and
 * buttons stay in the widget tree.
 */
#include "CXDSPEffectGUI.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMenu>
#include <QSignalBlocker>

#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kSliderKind = TypeCode("stSL");
constexpr OSType kMenuKind = TypeCode("ctrW");
const char* const kCurveItemTexts[] = {"Fast", "Linear", "Slow"};

} // namespace

CXDSPEffectGUI::CXDSPEffectGUI(QWidget* inParent) : CXAudioEffectGUI(inParent) {}

CXDSPEffectGUI::~CXDSPEffectGUI() = default;

float CXDSPEffectGUI::CurveExponentOfItem(std::int32_t inItem)
{
    if (inItem == 1)
        return 0.75f;
    if (inItem == 3)
        return 0.25f;
    return 0.5f;
}

std::uint16_t CXDSPEffectGUI::CurveItemOfExponent(float inExponent)
{
    // Exact comparison works because 0.75 and 0.25 have exact binary forms. An exponent such as
    // 0.6 shows as item 2, and choosing item 2 gives 0.5, so such a value does not survive the
    // round trip.
    if (inExponent == 0.75f)
        return 1;
    if (inExponent == 0.25f)
        return 3;
    return 2;
}

// 22050 frames at a rate of 44100 give 500 ms; a rate of zero or below gives 0 instead of a
// division by zero.
double CXDSPEffectGUI::MillisecondsOf(double inFrames, double inRate)
{
    return inRate > 0.0 ? inFrames * 1000.0 / inRate : 0.0;
}

OSStatus CXDSPEffectGUI::TakeSubviews(QWidget* inView)
{
    if (inView == nullptr)
        return kErrNilPointer;
    // A panel that is its own host already holds its subviews, so nothing is moved.
    return inView == this ? kStatusNoErr : AddAllSubviewsFromView(inView);
}

CXStandardSlider* CXDSPEffectGUI::MakeSlider(std::int32_t inID, std::int32_t inFieldKind, std::int32_t inFieldID)
{
    QWidget* placeholder = FindHIViewByID(this, {kSliderKind, inID});
    if (placeholder == nullptr)
        return nullptr;
    // A slider already made at this place is reused; only a bare placeholder gets a new one.
    auto* slider = dynamic_cast<CXStandardSlider*>(GetXViewRef(placeholder));
    if (slider == nullptr)
        slider = LException::ThrowIfNil(CXViewCreator::Create<CXStandardSlider>(placeholder));
    slider->SetValueMessage(inID);
    slider->AddListener(this);
    // A field ID of 0 means the slider has no value field.
    if (inFieldID != 0)
        slider->SetValueDisplay(inFieldKind, inFieldID);
    return slider;
}

CXPopupMenuController* CXDSPEffectGUI::MakeCurveMenu(std::int32_t inID, OSStatus (*inIcons)(CXMenuController*),
                                                     std::uint16_t inItem)
{
    auto* box = qobject_cast<QComboBox*>(FindHIViewByID(this, {kMenuKind, inID}));
    if (box == nullptr)
        return nullptr;
    auto controller = std::make_unique<CXPopupMenuController>(box);
    // A menu that already has three items or more keeps its own texts; a shorter one is emptied
    // and refilled with the three curve names.
    if (controller->GetMaxValue() < 3) {
        controller->DeleteAllMenuItems();
        for (const char* text : kCurveItemTexts)
            controller->AppendMenu(text, true);
    }
    if (inIcons != nullptr)
        LException::ThrowIfError(inIcons(controller.get()));
    // The item is chosen before the panel becomes a receiver, so this first setting is not
    // reported to it as a user's choice.
    controller->SetCurrentMenuItem(inItem);
    controller->SetControlCommandID(static_cast<std::uint32_t>(inID));
    controller->AddReceiver(this);
    // The pointer is taken before the move empties the unique_ptr. It stays valid when mMenus
    // grows, since only the owning pointers are relocated.
    CXPopupMenuController* made = controller.get();
    mMenus.push_back({inID, std::move(controller)});
    return made;
}

CXStandardSlider* CXDSPEffectGUI::GetSlider(std::int32_t inID) const
{
    return dynamic_cast<CXStandardSlider*>(GetXViewRef(FindHIViewByID(const_cast<CXDSPEffectGUI*>(this),
                                                                      {kSliderKind, inID})));
}

CXPopupMenuController* CXDSPEffectGUI::GetMenu(std::int32_t inID) const
{
    for (const Menu& menu : mMenus)
        if (menu.id == inID)
            return menu.controller.get();
    return nullptr;
}

QAbstractButton* CXDSPEffectGUI::ConnectButton(const char* inName, std::int32_t inMessage)
{
    auto* button = findChild<QAbstractButton*>(inName);
    if (button == nullptr)
        return nullptr;
    // Qt emits clicked for user clicks but not for setChecked, and drops the connection when the
    // panel is destroyed. The value lives on the stack, so its address is good only during the
    // call.
    QObject::connect(button, &QAbstractButton::clicked, this, [this, inMessage, button] {
        std::int32_t value = button->isChecked() ? 1 : 0;
        ListenToMessageFromController(inMessage, &value);
    });
    return button;
}

OSStatus CXDSPEffectGUI::SendBypass(const void* inParam)
{
    // A null parameter counts as bypass off, and a nonzero state is sent as 1.
    std::uint32_t on = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) != 0 ? 1 : 0;
    return SendEffectCommand(kEfxAnnounceBypass, &on, false);
}

bool CXDSPEffectGUI::ListenToBypassOrReset(std::int32_t inMessage, const void* inParam, QAbstractButton* inBypass)
{
    if (inMessage == kEfxAnnounceBypass) {
        ShowBypass(inBypass, inParam);
        return true;
    }
    if (inMessage == kEfxAnnounceReset) {
        DoUpdateAllParameters();
        // The class-qualified call skips virtual dispatch, so a panel that calls this from its own
        // ListenFromManager is not entered again.
        CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        return true;
    }
    return false;
}

void CXDSPEffectGUI::ShowBypass(QAbstractButton* inButton, const void* inParam)
{
    if (inButton == nullptr || inParam == nullptr)
        return;
    // Blocking the signals keeps the announced state from being taken for a change made by the
    // user.
    const QSignalBlocker blocker(inButton);
    inButton->setChecked(*static_cast<const std::uint32_t*>(inParam) != 0);
}
