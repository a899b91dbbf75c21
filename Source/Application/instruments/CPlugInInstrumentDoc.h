#pragma once
// CPlugInInstrumentDoc: the document of one software instrument (a VST
// instrument or an LV2 instrument in the plug-in-unit role) played from a
// MIDI input port into a mix. It owns the effect slot that makes and runs the
// instrument, shows it in a CXInstrumentWnd with the MIDI port selector and
// channel field, and feeds the slot from the port. Type code 6. Its two
// subclasses fix the plug-in kind and store themselves in projects; the
// record they share is written and read here, each subclass giving the
// fields that name its plug-in. Main thread only.
//
// The port is the slot's own when the slot made one for its instrument (a
// plug-in that takes MIDI); the document then follows the slot's port when
// the plug-in is replaced, carrying over the chosen device and channel.
// Otherwise, with a MIDI client, the document makes the port and an IRQ
// controller that hands the port's messages to the slot on the MIDI thread.

#include <cstdint>
#include <memory>

#include "CAudioGeneratorDoc.h"

class CAudioEffectControl;
class CAudioManager;
class CMIDIInPort;
class CMIDI_IRQController;
class CXInstrumentWnd;
class CXMIDIPortGUI;

class CPlugInInstrumentDoc : public CAudioGeneratorDoc {
public:
    static constexpr const char* kWindowName = "CPlugInInstrumentDoc";
    static constexpr const char* kDefaultName = "PlugIn Instrument";
    static constexpr std::uint32_t kBufferFrames = 8192;
    static constexpr float kVersion = 4.1f;
    // A record with MIDI port data for a document without a port.
    static constexpr OSStatus kStatusNoMIDIPort = 5924;

    CPlugInInstrumentDoc();
    ~CPlugInInstrumentDoc() override;

    // With the document manager's master mix ('nilP' without one).
    virtual OSStatus Initialize(std::int32_t inKind, std::int32_t inIndex, std::uint32_t inSlots);
    // Builds the slot, the window, the instrument (slot kind and list index)
    // and the MIDI input. A failure is alerted and answered; the caller
    // deletes the document.
    virtual OSStatus Initialize(std::int32_t inKind, std::int32_t inIndex, CAudioManager* inMix,
                                std::uint32_t inSlots);

    std::uint32_t GetType() const override { return kDocTypePlugInInstrument; }
    CAudioGenerator* GetAudioGeneratorRef() override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    // Closes the instrument's editor window, then hides the mixer and the window.
    void Hide() override;

    CAudioEffectControl* GetEffectControl() const { return mSlot.get(); }
    std::int32_t GetInstrumentIndex() const { return mIndex; }
    CMIDIInPort* GetMIDIInPort() const { return mPort; }
    CXInstrumentWnd* GetInstrumentWindow() const;
    CXMIDIPortGUI* GetMIDIPortGUI() const { return mPortGUI.get(); }

protected:
    // The record shared by the subclasses: type, version, bounds, the slot's
    // effect kind, the fields that name the plug-in (WriteIdentity), the
    // slot's data, the mixer fields, the MIDI port flag and data, the
    // window's visibility, then what WriteTrailer adds. 2397 for a null
    // stream, 'nilP' without a slot.
    OSStatus WriteInstrumentRecord(CXStream* inStream, std::uint32_t* outLength);
    // Reads it: inOtherType is the other type code accepted; ReadIdentity
    // finds the plug-in and the document is built through InitializeFromRecord.
    OSStatus ReadInstrumentRecord(CXStream* inStream, std::int32_t inOtherType, std::uint32_t* outLength);

    virtual float RecordVersion() const { return kVersion; }
    // Fields after the effect kind, the number of insert slots among them.
    virtual void WriteIdentity(CXStream& inStream) = 0;
    // Reads them and finds the plug-in's list index; throws when it is not
    // installed.
    virtual void ReadIdentity(CXStream& inStream, std::int32_t& outIndex, std::uint32_t& outSlots) = 0;
    virtual void WriteTrailer(CXStream&) {}
    virtual void ReadTrailer(CXStream&, float) {}
    virtual OSStatus InitializeFromRecord(std::int32_t inIndex, std::uint32_t inSlots) = 0;
    // The name of the instrument at the document's index (empty when none).
    std::string InstrumentName(bool inVST) const;

private:
    void Build(std::int32_t inKind, std::int32_t inIndex, CAudioManager* inMix, std::uint32_t inSlots);
    void MakeMIDIViews();
    void MakeMIDIPort();
    // The slot's effect changed: the port view and the held port follow the
    // slot's port.
    void FollowSlotPort();
    void DropAll();

    std::unique_ptr<CAudioEffectControl> mSlot;
    std::int32_t mIndex = -1;
    CMIDIInPort* mPort = nullptr; // one reference held
    std::unique_ptr<CMIDI_IRQController> mIRQ;
    std::unique_ptr<CXMIDIPortGUI> mPortGUI;
};
