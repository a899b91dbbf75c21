#pragma once
// The plug-in preferences pane: whether VST plug-ins are used and where
// they are searched, the plug-in database file, the block length of
// off-line processing, a stored number (1 to 999), and the reset of the VST
// plug-in database, which acts at once after a confirmation.

#include <cstdint>
#include <memory>

#include "CXPrefPaneGUI.h"

class CVELMOPlugInsPref;
class CXEditNumCntrl;
class CXMIDIPortGUI;

class CXVELMOPlugInsPrefGUI : public CXPrefPaneGUI {
public:
    static constexpr OSType kSignature = TypeCode("plpG");
    static constexpr std::int32_t kPaneID = 6003;
    static constexpr std::int32_t kSearchSystem = 1110, kSearchUser = 1111, kUseVST = 1112, kUseDatabase = 1113,
                                  kResetDatabase = 1114, kBlockMenu = 1200, kNumberField = 1201, kMidiInPort = 4010;
    // Record fields.
    static constexpr std::uint32_t kBlockOffset = 144, kSearchSystemOffset = 148, kSearchUserOffset = 149,
                                   kDatabaseOffset = 154, kNumberOffset = 156, kUseVSTOffset = 162;

    CXVELMOPlugInsPrefGUI();
    ~CXVELMOPlugInsPrefGUI() override;

    OSStatus FinishCreate(QWidget* inPane);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    CXEditNumCntrl* GetNumberField() const { return mNumber; }
    CXMIDIPortGUI* GetPortSelector() const { return mPort.get(); }

    // The block menu's item of a length (3 for one not listed) and back (512
    // for an item not listed).
    static std::int32_t ItemOfBlockLength(std::uint32_t inFrames);
    static std::uint32_t BlockLengthOfItem(std::int32_t inItem);

protected:
    OSStatus SetManagerSelf() override;

private:
    CVELMOPlugInsPref* Group() const;
    OSStatus Send(std::int32_t inCommand, std::int32_t inValue);

    CXEditNumCntrl* mNumber = nullptr;
    std::unique_ptr<CXMIDIPortGUI> mPort;
};
