#pragma once
// CXAudioFileEditorWnd: the window of an audio editor document. It loads its
// content from the interface file, keeps the sample it shows (one reference)
// and hands its commands, menu status and keys to its command handler (the
// document). The waveform, rulers and transport views are built on the
// sample by Initialize; the line under the waveform shows the file's format.

#include <cstdint>
#include <string>

#include "CXDocWindow.h"

class CAudioSample;
class QLabel;

class CXAudioFileEditorWnd : public CXDocWindow {
public:
    static constexpr const char* kWindowName = "AudioFileEditor";
    static constexpr const char* kInterfaceFile = "AudioEditor";
    // The placeholder of the effects button.
    static constexpr std::int32_t kEffectsButtonID = 2213;

    CXAudioFileEditorWnd(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler,
                         QWidget* inParent = nullptr);
    ~CXAudioFileEditorWnd() override;

    // Keeps the sample and shows its file; 'nilP' for none, the load
    // status when the interface file could not be read.
    virtual OSStatus Initialize(CAudioSample* inSample);
    CAudioSample* GetAudioSample() const { return mSample; }
    // Refreshes the line of the file's parameters.
    virtual void DoUpdateAudioFileInfo();
    // The text of that line: "<rate> Hz, <bits>-bit, <channels>, <duration>".
    std::string GetAudioFileInfoText() const;

private:
    CAudioSample* mSample = nullptr;
    QLabel* mInfo = nullptr;
};
