#pragma once
// What the two recorder windows share: the OK button that sends the
// window its OK command, the picture placeholders made into images behind
// the other views, and the views bound to the recorder.

#include <cstdint>
#include <initializer_list>
#include <memory>

class CAudioRecorder;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioGeneratorRecCtrlGUI;
class CXAudioRecorderGUI;
class CXWindow;
class QWidget;

namespace RecorderWindowParts {

// The "ok" push button, when there is one, sends ioWindow the OK command.
void ConnectOK(CXWindow& ioWindow);
// The 'cImg' placeholders with these IDs below inRoot become images moved
// behind their siblings; absent ones are left out.
void MakeImages(QWidget* inRoot, std::initializer_list<std::int32_t> inIDs);

// The views both windows bind to the recorder, built below inRoot in this
// order: gain and meters, record transport (both must bind), recorder
// display (its binding's answer is not needed). Throws LException; the
// views made before a failure stay with the caller.
void BuildRecorderViews(QWidget* inRoot, CAudioRecorder* inRecorder,
                        std::unique_ptr<CXAudioGeneratorGainCtrlGUI>& outGain,
                        std::unique_ptr<CXAudioGeneratorRecCtrlGUI>& outTransport,
                        std::unique_ptr<CXAudioRecorderGUI>& outDisplay);

} // namespace RecorderWindowParts
