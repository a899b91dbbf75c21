#pragma once
// The drag of part of an audio object (CAudioSample, not owned): the
// address flavour carries the object to receivers of this process; 'phfs'
// promises the part as a file of the audio file's type under the promised
// flavour. Nothing is added for a null object.

#include "CAudioDragTask.h"
#include "CXDragMimeData.h"

class CAudioSample;

template <OSType Address, OSType Promised>
class CAudioPartDragTask : public CAudioDragTask {
public:
    static constexpr OSType kAddressFlavor = Address;
    static constexpr OSType kPromisedFlavor = Promised;

    CAudioPartDragTask(QWidget* inSource, const QRect& inDragRect, CAudioSample* inSample, OSType inFileType,
                       FileWriter inWriter)
        : CAudioDragTask(inSource, inDragRect), mSample(inSample), mFileType(inFileType), mWriter(std::move(inWriter))
    {
    }
    void AddFlavors(CXDragMimeData& ioData) override
    {
        if (mSample == nullptr)
            return;
        ioData.SetInProcess(kAddressFlavor, mSample);
        AddPromise(ioData, mFileType, kPromisedFlavor, mWriter);
    }

private:
    CAudioSample* mSample;
    OSType mFileType;
    FileWriter mWriter;
};
