#pragma once
// CXAudioFileEditorWnd: the window of an audio editor document. It loads its
// content from the interface file, keeps the sample it shows (one reference)
// and hands its commands, menu status and keys to its command handler (the
// document). The waveform, rulers and transport views are built on the
// sample by Initialize; the line under the waveform shows the file's format.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "CReceiver.h"
#include "MacTypes.h"
#include "CXDocWindow.h"

class CAudioSample;
class CXAudioBusGUI;
class CXAudioBusSetterGUI;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioGeneratorPlayCtrlGUI;
class CXButton;
class CXPlaybackPositionGUI;
class CXWaveEditorView;
class QLabel;
class QRect;

class CXAudioFileEditorWnd : public CXDocWindow, public CReceiver {
public:
    static constexpr const char* kWindowName = "AudioFileEditor";
    static constexpr const char* kInterfaceFile = "AudioEditor";
    // The placeholder of the effects button.
    static constexpr std::int32_t kEffectsButtonID = 2213;

    CXAudioFileEditorWnd(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler,
                         QWidget* inParent = nullptr);
    ~CXAudioFileEditorWnd() override;

    // Keeps the sample, builds the window's views on it (wave editor view,
    // transport bar, position display, gain and bus views, the three window
    // buttons) and shows its file; 'nilP' for none or a missing placeholder,
    // the load status when the interface file could not be read.
    virtual OSStatus Initialize(CAudioSample* inSample);
    // The window buttons: 6000 marker list, 6001 undo history, 6002 insert
    // effects, each a command to the document.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // Keeps the 'swWD' group centred when the width changes.
    void BoundsChanged(int inOldWidth, int inNewWidth);

    CXWaveEditorView* GetWaveEditorView() const { return mWaveEditor; }
    CXAudioGeneratorPlayCtrlGUI* GetTransportBar() const { return mTransport.get(); }
    CXPlaybackPositionGUI* GetPositionDisplay() const { return mPosition.get(); }
    CXAudioBusSetterGUI* GetBusSelector() const { return mBusSelector.get(); }
    CXAudioBusGUI* GetBusStrip() const { return mBusStrip.get(); }
    CAudioSample* GetAudioSample() const { return mSample; }
    // Fills inArea (the window's frame included), shrinking below the
    // interface file's size where the area is smaller.
    void PlaceInArea(const QRect& inArea);
    // Bounds set before the first show (a project's) stay: no placement then;
    // the first show still fits the whole file in the window's width.
    void KeepPlacement()
    {
        mPlaced = true;
        mZoomOutOnShow = true;
    }
    // The bounds a project stores for the window: those it was placed by
    // (SetReadBounds) until the window is shown, else its frame. A window
    // that is never shown keeps its stored place exactly over saves and
    // loads (its frame is only known once it is on the screen).
    void SetReadBounds(const Rect& inBounds) { mReadBounds = inBounds; }
    Rect GetBoundsToStore() const;
    // Refreshes the line of the file's parameters.
    virtual void DoUpdateAudioFileInfo();
    // The text of that line: "<rate> Hz, <bits>-bit, <channels>, <duration>",
    // and that the file is read-only when it cannot be saved.
    std::string GetAudioFileInfoText() const;

protected:
    void resizeEvent(QResizeEvent* inEvent) override;
    // A window placed on its first show shows the whole file.
    void showEvent(QShowEvent* inEvent) override;
    // A new window fills the area for new windows (below the main window),
    // cascaded on the window in front; bounds set before (a project's) stay.
    void PlaceOnFirstShow() override;

private:
    OSStatus BuildViews();

    CAudioSample* mSample = nullptr;
    QLabel* mInfo = nullptr;
    CXWaveEditorView* mWaveEditor = nullptr;
    std::unique_ptr<CXAudioGeneratorPlayCtrlGUI> mTransport;
    std::unique_ptr<CXPlaybackPositionGUI> mPosition;
    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    std::unique_ptr<CXAudioBusSetterGUI> mBusSelector;
    std::unique_ptr<CXAudioBusGUI> mBusStrip;
    CXButton* mWindowButtons[3] = {};
    bool mBuilt = false;
    bool mPlaced = false;
    bool mZoomOutOnShow = false;
    std::optional<Rect> mReadBounds;
};
