#pragma once
// The base of the panels of the program's own effects. A panel takes the
// controls laid out around it in its interface-file window as its own
// subviews, finds each by kind and ID (a missing one is skipped), sends
// control changes to its effect as the effect's commands and moves its
// controls on the effect's announcements. Curve menus offer three items that
// stand for the curve exponents 0.75, 0.5 and 0.25.

#include <cstdint>
#include <memory>
#include <vector>

#include "CXAudioEffectGUI.h"

class CXMenuController;
class QAbstractButton;
class CXPopupMenuController;
class CXStandardSlider;

class CXDSPEffectGUI : public CXAudioEffectGUI {
public:
    explicit CXDSPEffectGUI(QWidget* inParent = nullptr);
    ~CXDSPEffectGUI() override;

    // Item 1 → 0.75, item 3 → 0.25, any other → 0.5.
    static float CurveExponentOfItem(std::int32_t inItem);
    // The item of an exponent read from an effect: exactly 0.75 → 1,
    // exactly 0.25 → 3, anything else → 2.
    static std::uint16_t CurveItemOfExponent(float inExponent);
    static double MillisecondsOf(double inFrames, double inRate);

    // Typed pointers to the slider and the menu of a panel (null when the
    // interface file lacks them).
    CXStandardSlider* GetSlider(std::int32_t inID) const;
    CXPopupMenuController* GetMenu(std::int32_t inID) const;

protected:
    // Moves the host's subviews into the panel ('nilP' without a view).
    OSStatus TakeSubviews(QWidget* inView);
    // The slider ('stSL', inID) made in place with the panel as listener,
    // its value message inID and its value field (kind 0 'Enct', 1 'flEc')
    // on inFieldID; null when the panel lacks it. Throws on a failed creation.
    CXStandardSlider* MakeSlider(std::int32_t inID, std::int32_t inFieldKind, std::int32_t inFieldID);
    // The curve menu ('ctrW', inID) with three items, their icons put on by
    // inIcons (when given) and inItem chosen; null when it is missing.
    // Throws on a failure.
    CXPopupMenuController* MakeCurveMenu(std::int32_t inID, OSStatus (*inIcons)(CXMenuController*),
                                         std::uint16_t inItem);

    // The push button named inName among the panel's subviews, its clicks
    // reported as inMessage with its state (1 checked, 0 not); null when the
    // window lacks it.
    QAbstractButton* ConnectButton(const char* inName, std::int32_t inMessage);
    // The bypass button's state (message 4300) sent as command 129, this
    // panel left out of the answer.
    OSStatus SendBypass(const void* inParam);
    // Shows the bypass announced by the effect (129) on a button.
    static void ShowBypass(QAbstractButton* inButton, const void* inParam);
    // The effect's bypass (shown on inBypass) and reset (every control
    // refreshed, then the base hears it) announcements; false for another.
    bool ListenToBypassOrReset(std::int32_t inMessage, const void* inParam, QAbstractButton* inBypass);

private:
    struct Menu {
        std::int32_t id;
        std::unique_ptr<CXPopupMenuController> controller;
    };
    std::vector<Menu> mMenus;
};
