#pragma once
// The window of the PlayList document. It is built from the interface file
// "PlayList" on the one PlayList: the editor pane above, the region list and
// the CD-track table below in split views, the transport bar, the position
// display, the gain control and the output bus selector, and a row of
// buttons whose messages become commands of the document. It fills the
// screen once (less a band on the left and at the top), keeps its three
// control groups centred in its width, and hides instead of closing.

#include <cstdint>
#include <memory>
#include <string>

#include "CReceiver.h"
#include "CXDocWindow.h"

class CPlayList;
class CXAudioBusSetterGUI;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioGeneratorPlayCtrlGUI;
class CXButton;
class CXPlayListCDTracksGUI;
class CXPlayListPositionGUI;
class CXPlayListRegionListGUI;
class CXPlayListWaveEditorView;
class CXSplitView;

class CXPlayListDocWnd : public CXDocWindow, public CReceiver {
public:
    static constexpr const char* kWindowName = "CXPlayListDocWnd";
    static constexpr const char* kInterfaceFile = "PlayList";
    // The document command that hides the window (the close box).
    static constexpr std::int32_t kCmdCloseWindow = 1209;
    // The window's buttons and the document commands they send.
    struct ButtonCommand {
        std::int32_t message;
        std::int32_t command;
    };
    static constexpr ButtonCommand kButtons[] = {
        {2213, 40170}, {2214, 1711},  {2215, 1726},  {2216, 1705},  {2217, 1710},
        {2218, 1716},  {2219, 1715},  {2220, 1717},  {2221, 1724},  {2223, 1760},
        {2224, 17610}, {2225, 17620}, {2226, 17613}, {6000, 4010},  {6001, 1301}};
    // The audio file windows' marker tool, which the PlayList does not take.
    static constexpr std::int32_t kCmdMarkerTool = 4010;
    // Left and top bands the window leaves free on the screen.
    static constexpr std::int16_t kLeftMargin = 135;
    static constexpr std::int16_t kTopMargin = 10;
    // The smallest size of the window.
    static constexpr int kMinimumWidth = 760;
    static constexpr int kMinimumHeight = 480;

    explicit CXPlayListDocWnd(CCommandHandler* inHandler, QWidget* inParent = nullptr,
                              const std::string& inWindowName = kWindowName);
    ~CXPlayListDocWnd() override;

    // Builds the window's content on the PlayList; 0, or the status of the
    // first failure after an alert (the views made before stay).
    virtual OSStatus Initialize(CPlayList* inPlayList);
    // A button's message as a command of the document.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // The close box hides the window; the PlayList and its playback go on.
    void Close() override;
    // Keeps the control groups 'plWD' 1000 to 1002 centred when the width
    // changes.
    virtual void BoundsChanged(int inOldWidth, int inNewWidth);

    CXAudioGeneratorPlayCtrlGUI* GetTransportBar() const { return mTransport.get(); }
    CXPlayListPositionGUI* GetPositionDisplay() const { return mPosition.get(); }
    CXAudioGeneratorGainCtrlGUI* GetGainControl() const { return mGain.get(); }
    CXPlayListWaveEditorView* GetEditorPane() const { return mEditorPane.get(); }
    CXAudioBusSetterGUI* GetBusSelector() const { return mBusSelector.get(); }
    CXPlayListRegionListGUI* GetRegionList() const { return mRegionList; }
    CXPlayListCDTracksGUI* GetCDTracksTable() const { return mCDTracks; }
    CXSplitView* GetOuterSplitView() const { return mOuterSplit; }
    CXSplitView* GetInnerSplitView() const { return mInnerSplit; }
    CXButton* GetButton(std::int32_t inMessage) const;

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    OSStatus BuildViews(CPlayList* inPlayList);

    std::unique_ptr<CXAudioGeneratorPlayCtrlGUI> mTransport;
    std::unique_ptr<CXPlayListPositionGUI> mPosition;
    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    std::unique_ptr<CXPlayListWaveEditorView> mEditorPane;
    std::unique_ptr<CXAudioBusSetterGUI> mBusSelector;
    CXPlayListRegionListGUI* mRegionList = nullptr;
    CXPlayListCDTracksGUI* mCDTracks = nullptr;
    CXSplitView* mOuterSplit = nullptr;
    CXSplitView* mInnerSplit = nullptr;
    CXButton* mButtons[std::size(kButtons)] = {};
};
