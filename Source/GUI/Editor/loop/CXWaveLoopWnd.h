#pragma once
// The loop editor of an editor document (window "CXWaveLoopWnd" of
// "AudioEditor"): a tool window that hides while its document is inactive
// and whose close box only hides it. It hosts the loop view ('wvLW' 1000)
// over background pictures 'cImg' 2000 to 2004. Its project record ('WvlW',
// version 1.1, big-endian): the ID code, the version, the frame in global
// coordinates (top, left, bottom, right as 16-bit values) and whether it is
// visible: 20 bytes.

#include <cstdint>

#include "CProjectClient.h"
#include "CXDocToolWindow.h"

class CAudioSample;
class CXWaveLoopView;

class CXWaveLoopWnd : public CXDocToolWindow, public CProjectClient {
public:
    static constexpr const char* kFileName = "AudioEditor";
    static constexpr const char* kWindowName = "CXWaveLoopWnd";
    static constexpr OSType kProjectIDCode = TypeCode("WvlW");
    static constexpr OSStatus kStatusForeignRecord = 5923;

    explicit CXWaveLoopWnd(CCommandHandler* inHandler);
    ~CXWaveLoopWnd() override;

    // Builds the content over the sample; 'nilP' for null. A window
    // without the loop view's placeholder stays empty (0).
    OSStatus Initialize(CAudioSample* inSample);
    CXWaveLoopView* GetLoopView() const { return mLoopView; }

    // The close box hides the window; it can be shown again.
    void Close() override;

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    CXWaveLoopView* mLoopView = nullptr;
};
