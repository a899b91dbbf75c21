#pragma once
// The editor preferences pane: the time, level and playback-marker display
// modes of new editor windows, six editing switches, the frames kept around
// a trimmed selection and the five default colours of the waveform views.
// Each menu has one table of its items' modes, read one way to show the
// stored mode and the other way to send the chosen one, so that a mode
// always comes back as the item it was chosen with. Every change goes to the
// editor group as its command; the live settings change only on OK.

#include <cstdint>
#include <span>

#include "CXPrefPaneGUI.h"

class CVELMOEditorPref;
class CXColorSwatchControl;
class CXEditNumCntrl;
struct RGBColor;

class CXVELMOEditorPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("edpG");
    static constexpr std::int32_t kPaneID = 6002;
    static constexpr std::int32_t kTimeMenu = 2001, kLevelMenu = 2101, kPlaybackMarkerMenu = 2201;
    static constexpr std::int32_t kAutoZero = 2301, kModKey = 2302, kCycle = 2303, kSetCreator = 2304,
                                  kClipboardMarkers = 2305, kReturnToStart = 2306;
    static constexpr std::int32_t kTrimBefore = 2401, kTrimAfter = 2402, kMaxTrim = 1000;
    static constexpr std::int32_t kWaveformSwatch = 2520, kBackSwatch = 2521, kSelectionSwatch = 2522,
                                  kSelectionBackSwatch = 2523, kXAxisSwatch = 2524;
    static constexpr std::int32_t kDefaultColors = 2530;

    CXVELMOEditorPrefGUI();
    ~CXVELMOEditorPrefGUI() override;

    // Wraps the standard controls and makes the two trim fields and the five
    // swatches in place of their placeholders; 'nilP' for a missing one.
    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // The mode of a menu's item and the item of a mode (0 when the table
    // holds neither).
    static std::int16_t ModeOfItem(std::int32_t inMenu, std::int32_t inItem);
    static std::int32_t ItemOfMode(std::int32_t inMenu, std::int16_t inMode);
    // The colour button 2530 gives the swatch inID (black for another ID).
    static RGBColor DefaultColor(std::int32_t inID);

    CXEditNumCntrl* GetTrimField(std::int32_t inID) const;
    CXColorSwatchControl* GetSwatch(std::int32_t inID) const;

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMOEditorPref* Group() const;

    CXEditNumCntrl* mTrims[2] = {};
    CXColorSwatchControl* mSwatches[5] = {};
};
