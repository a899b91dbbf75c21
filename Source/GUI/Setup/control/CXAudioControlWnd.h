#pragma once
// The audio control window: the application's one window of the master
// output, with the master gain and meters, the routing of the master mix to
// the output device's channels, the master bus strip and buttons that show
// or hide other windows. The close box hides it. Its place and visibility
// are stored in the project as a window record; the stored bounds are the
// frame, restored with no menu-bar offset, so saving and loading again
// leaves the window where it was. Placed inside the application's main
// window, the record and the close box concern that window.

#include <cstdint>
#include <memory>
#include <string>

#include "CProjectClient.h"
#include "CTimePollReceiver.h"
#include "CXWindow.h"

class CAudioGeneratorManagerBase;
class CAudioManager;
class CAudioOutputManager;
class CXAudioBusGUI;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioOutputManagerGUI;
class CXButton;

// A record of another client.
constexpr OSStatus kStatusProjectOtherClient = 5923;

class CXAudioControlWnd : public CXWindow, public CTimePollReceiver, public CProjectClient {
public:
    // Button messages and the application commands they become.
    static constexpr std::int32_t kMsgMasterOutputs = 1210;
    static constexpr std::int32_t kMsgMasterRecorder = 1211;
    static constexpr std::int32_t kMsgNothing = 1212;
    static constexpr std::int32_t kMsgMasterEffx = 1213;
    static constexpr std::int32_t kMsgDocumentsDrawer = 1214;
    static constexpr std::int32_t kMsgDocumentsManager = 1215;
    static constexpr std::int32_t kMsgPlayList = 1216;
    static constexpr std::int32_t kBusStripID = 1100;
    // The record's size in bytes.
    static constexpr std::uint32_t kRecordSize = 32;

    // The interface file the window is built from.
    static constexpr const char* kWindowName = "AudioControl";
    static constexpr const char* kInterfaceFile = "Setup";

    CXAudioControlWnd(const std::string& inWindowName = kWindowName, const std::string& inFileName = kInterfaceFile);
    ~CXAudioControlWnd() override;

    // Builds the views over the document manager's master mix and master
    // outputs (either may be missing) and the buttons; 'nilP' without a
    // manager.
    OSStatus Initialize(CAudioGeneratorManagerBase* inDocuments, CAudioOutputManager* inMasterOutputs);

    void Close() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    // The command a button message becomes, or 0 for none.
    static std::int32_t CommandOfMessage(std::int32_t inMessage);

    CXAudioGeneratorGainCtrlGUI* GetGainView() const { return mGain.get(); }
    CXAudioOutputManagerGUI* GetRoutingView() const { return mRouting.get(); }
    CXAudioBusGUI* GetBusStrip() const { return mBusStrip.get(); }

private:
    OSStatus BuildButtons();

    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    std::unique_ptr<CXAudioOutputManagerGUI> mRouting;
    std::unique_ptr<CXAudioBusGUI> mBusStrip;
};
