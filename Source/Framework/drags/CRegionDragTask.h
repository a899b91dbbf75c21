#pragma once
// The drag of a region of the marker manager's region list: 'RgeD' carries the audio object
// (CAudioSample, not owned) to receivers of this process; 'phfs' promises
// the region as a file of the audio file's type ('RgSD').

#include "CAudioDragTask.h"

class CAudioSample;

class CRegionDragTask : public CAudioDragTask {
public:
    static constexpr OSType kAddressFlavor = TypeCode("RgeD");
    static constexpr OSType kPromisedFlavor = TypeCode("RgSD");

    CRegionDragTask(QWidget* inSource, const QRect& inDragRect, CAudioSample* inSample, OSType inFileType,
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
