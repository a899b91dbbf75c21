#pragma once
// The drag of a waveform view's selection: 'SSeD' carries the audio object
// (CAudioSample, not owned) to receivers of this process; 'phfs' promises
// the selection as a file of the audio file's type ('SeSD').

#include "CAudioDragTask.h"

class CAudioSample;

class CSelectionDragTask : public CAudioDragTask {
public:
    static constexpr OSType kAddressFlavor = TypeCode("SSeD");
    static constexpr OSType kPromisedFlavor = TypeCode("SeSD");

    CSelectionDragTask(QWidget* inSource, const QRect& inDragRect, CAudioSample* inSample, OSType inFileType,
                       FileWriter inWriter)
        : CAudioDragTask(inSource, inDragRect), mSample(inSample), mFileType(inFileType), mWriter(std::move(inWriter))
    {
    }
    // Nothing for a null audio object.
    void AddFlavors(CXDragMimeData& ioData) override;

private:
    CAudioSample* mSample;
    OSType mFileType;
    FileWriter mWriter;
};
