#pragma once
// The MIDI parameters sheet of an effect slot: the MIDI source that feeds
// the effect's input port ('omsG' 4000) and its channel ('eCMc' 4001 with
// its arrows 4002 and 4003). The selector is bound to the port, so every
// choice goes to the port at once; OK and Cancel only close the sheet, and
// the port keeps what was chosen while it was open.

#include <memory>

#include "CXSheetDLG.h"

class CCommandHandler;
class CMIDIInPort;
class CXMIDIPortGUI;
class CXMidiChannelEditCntrl;

class CXEffxMIDIPrmsDLG : public CXSheetDLG {
public:
    static constexpr std::int32_t kPortMenuID = 4000;
    static constexpr std::int32_t kChannelFieldID = 4001;

    CXEffxMIDIPrmsDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXEffxMIDIPrmsDLG() override;

    // Opens the sheet on the parent window and returns at once; 'nilP' for a
    // null parent, owner or port (nothing is shown).
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, CMIDIInPort* inPort,
                                  CXEffxMIDIPrmsDLG** outSheet = nullptr);
    OSStatus Initialize(CMIDIInPort* inPort);
    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

    CXMIDIPortGUI* GetPortSelector() const { return mPortSelector.get(); }
    CXMidiChannelEditCntrl* GetChannelField() const { return mChannelField; }

private:
    std::unique_ptr<CXMIDIPortGUI> mPortSelector;
    CXMidiChannelEditCntrl* mChannelField = nullptr;
};
