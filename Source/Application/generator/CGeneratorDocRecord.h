#pragma once
// CGeneratorDocRecord: the project record that the live input, recorder and
// instrument documents share: type code, version 4.1, the window's bounds,
// the number of insert slots, the generator's own data, then (where the
// document has them) the insert effects window's flag, bounds and
// visibility, and last the window's visibility (read from version 4.1 on).
// The parts are written and read in that order by the document, which puts
// its own fields between them.

#include <cstdint>
#include <functional>

#include "MacTypes.h"

class CAudioGeneratorDoc;
class CXStream;
class QWidget;

class CGeneratorDocRecord {
public:
    static constexpr float kVersion = 4.1f;
    // A record of another document type.
    static constexpr OSStatus kStatusWrongType = 5923;

    struct Header {
        std::int32_t type = 0;
        float version = 0.0f;
        Rect bounds{};
    };

    // Type, version and the window's bounds. Throws on failure.
    static void WriteHeader(CXStream& inStream, std::int32_t inType, const QWidget* inWindow,
                            float inVersion = kVersion);
    // Throws 5923 for another type (inOtherType is also accepted when not 0).
    static Header ReadHeader(CXStream& inStream, std::int32_t inType, std::int32_t inOtherType = 0);
    // The insert effects window's flag, bounds and visibility.
    static void WriteMixer(CXStream& inStream, CAudioGeneratorDoc& inDocument);
    static void ReadMixer(CXStream& inStream, CAudioGeneratorDoc& inDocument);
    // The stored insert effects window: none hides the one there is; one is
    // made when missing, placed, then shown or hidden.
    static void RestoreMixer(CAudioGeneratorDoc& inDocument, bool inPresent, const Rect& inBounds, bool inVisible);
    static void WriteVisibility(CXStream& inStream, const QWidget* inWindow);
    // From version 4.1 on: shows or hides the document.
    static void ReadVisibility(CXStream& inStream, CAudioGeneratorDoc& inDocument, float inVersion);

    // The whole record of a document with insert effects windows: header,
    // slots, the generator's data, mixer fields, visibility. 2397 for a null
    // stream, 'nilP' without a generator.
    static OSStatus Write(CAudioGeneratorDoc& inDocument, CXStream* inStream, std::int32_t inType,
                          std::uint32_t* outLength);
    // Reads it into a new document that inInitialize builds with the stored
    // number of slots.
    static OSStatus Read(CAudioGeneratorDoc& inDocument, CXStream* inStream, std::int32_t inType,
                         const std::function<OSStatus(std::uint32_t)>& inInitialize, std::uint32_t* outLength);
};
