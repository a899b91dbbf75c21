#pragma once
// The base of the drags of audio: an address flavour that carries the
// dragged object to receivers of this process only, and, for what can become
// a file, the 14-byte promise record (file type, creator 'QrM+', Finder flags
// 3, promised flavour; big-endian) with the promised flavour and a file that
// is written only when a receiver first asks for it (text/uri-list).

#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QDrag>

#include "CDragTask.h"

class CAudioDragTask : public CDragTask {
public:
    static constexpr OSType kPromiseFlavor = TypeCode("phfs");
    static constexpr OSType kPromiseCreator = TypeCode("QrM+");
    static constexpr std::uint16_t kPromiseFinderFlags = 0x0003;
    static constexpr int kPromiseRecordSize = 14;

    // Writes the dragged audio as a file; answers its path (empty: failure).
    using FileWriter = std::function<std::string()>;

    // The promise record of a file type and promised flavour.
    static QByteArray PromiseRecord(OSType inFileType, OSType inPromisedFlavor);

protected:
    CAudioDragTask(QWidget* inSource, const QRect& inDragRect) : CDragTask(inSource, inDragRect) {}
    // The promise record, the promised flavour without data and the writer.
    static void AddPromise(CXDragMimeData& ioData, OSType inFileType, OSType inPromisedFlavor,
                           const FileWriter& inWriter);
};
