/*
 * Builds the promise half of an audio drag: a packed record that describes the file, the promised
 * flavour itself, and the writer that later produces the file.
 */
#include "CAudioDragTask.h"

#include "CXDragMimeData.h"

namespace {

void PutBigEndian(QByteArray& ioBytes, std::uint32_t inValue, int inSize)
{
    // Highest byte first: value 3 in two bytes gives 00 03.
    for (int i = inSize - 1; i >= 0; --i)
        ioBytes.append(static_cast<char>((inValue >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray CAudioDragTask::PromiseRecord(OSType inFileType, OSType inPromisedFlavor)
{
    QByteArray record;
    PutBigEndian(record, inFileType, 4);
    PutBigEndian(record, kPromiseCreator, 4);
    PutBigEndian(record, kPromiseFinderFlags, 2);
    PutBigEndian(record, inPromisedFlavor, 4);
    return record;
}

void CAudioDragTask::AddPromise(CXDragMimeData& ioData, OSType inFileType, OSType inPromisedFlavor,
                                const FileWriter& inWriter)
{
    ioData.AddFlavor(kPromiseFlavor, PromiseRecord(inFileType, inPromisedFlavor));
    // Left empty because the file comes from the writer, not from this flavour.
    ioData.AddFlavor(inPromisedFlavor, QByteArray());
    if (inWriter)
        ioData.SetPromisedFile(inWriter);
}
