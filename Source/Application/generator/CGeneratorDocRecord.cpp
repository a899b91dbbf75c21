/*
 * Stores and restores a generator document's project record as one run of stream fields, so each
 * writing method is matched by a reading one that must consume the same fields in the same order.
 * Write and Read go through the whole run and turn a thrown LException into a status, while the
 * smaller methods let it pass to their caller. Reading also acts on the document as it goes: the
 * caller's function builds it, then its window is placed, its generator loaded, and the effects
 * window and visibility restored.
 */
#include "CGeneratorDocRecord.h"

#include <QWidget>

#include "CAudioGenerator.h"
#include "CAudioGeneratorDoc.h"
#include "StatusCodes.h"
#include "CWindowBounds.h"
#include "CXStream.h"
#include "CXWindow.h"
#include "LException.h"

namespace {

constexpr std::int32_t kGeneratorCmdRefreshViews = 114;

} // namespace

void CGeneratorDocRecord::WriteHeader(CXStream& inStream, std::int32_t inType, const QWidget* inWindow,
                                      float inVersion)
{
    inStream << inType << inVersion;
    CWindowBounds::Write(inStream, CWindowBounds::GetGlobalBounds(inWindow));
}

CGeneratorDocRecord::Header CGeneratorDocRecord::ReadHeader(CXStream& inStream, std::int32_t inType,
                                                            std::int32_t inOtherType)
{
    Header header;
    inStream >> header.type;
    // With inOtherType 0 only inType passes. With inType 8 and inOtherType 6, a stored 8 or 6 is
    // accepted and a stored 5 throws 5923. The returned header keeps the stored type, so the
    // caller can tell which one it met. The test comes before the version and bounds are read.
    if (header.type != inType && (inOtherType == 0 || header.type != inOtherType))
        LException::Throw(kStatusWrongType);
    inStream >> header.version;
    header.bounds = CWindowBounds::Read(inStream);
    return header;
}

void CGeneratorDocRecord::WriteMixer(CXStream& inStream, CAudioGeneratorDoc& inDocument)
{
    QWidget* mixer = inDocument.GetMixerWindow();
    // The flag is written even without a mixer window; the bounds and visibility follow only when
    // it is 1. ReadMixer relies on this to know how far to read.
    inStream << static_cast<std::int32_t>(mixer != nullptr ? 1 : 0);
    if (mixer != nullptr) {
        CWindowBounds::Write(inStream, CWindowBounds::GetGlobalBounds(mixer));
        inStream << static_cast<std::uint32_t>(mixer->isVisible() ? 1 : 0);
    }
}

void CGeneratorDocRecord::ReadMixer(CXStream& inStream, CAudioGeneratorDoc& inDocument)
{
    std::int32_t hasMixer = 0;
    inStream >> hasMixer;
    Rect bounds{};
    std::uint32_t visible = 0;
    // Without a window the next value in the stream already belongs to the field after the
    // mixer's, so nothing more may be taken here.
    if (hasMixer != 0) {
        bounds = CWindowBounds::Read(inStream);
        inStream >> visible;
    }
    RestoreMixer(inDocument, hasMixer != 0, bounds, visible != 0);
}

void CGeneratorDocRecord::RestoreMixer(CAudioGeneratorDoc& inDocument, bool inPresent, const Rect& inBounds,
                                       bool inVisible)
{
    if (!inPresent) {
        if (inDocument.GetMixerWindow() != nullptr)
            inDocument.ShowHideMixerWnd(false);
        return;
    }
    if (inDocument.GetMixerWindow() == nullptr)
        inDocument.CreateAudioSendsMixerWnd();
    // Placed before it is shown, as the document windows are: the window
    // manager then puts the frame at the stored place. Moved once shown, it
    // would be moved by its inside while its frame is not known yet, and
    // come back higher by the height of its title bar.
    CWindowBounds::RestoreBounds(inDocument.GetMixerWindow(), inBounds);
    inDocument.ShowHideMixerWnd(inVisible);
}

void CGeneratorDocRecord::WriteVisibility(CXStream& inStream, const QWidget* inWindow)
{
    inStream << static_cast<std::uint32_t>(inWindow != nullptr && inWindow->isVisible() ? 1 : 0);
}

void CGeneratorDocRecord::ReadVisibility(CXStream& inStream, CAudioGeneratorDoc& inDocument, float inVersion)
{
    // The small tolerance absorbs float rounding: a stored 4.1 passes the limit of about 4.0999,
    // while 4.0 returns at once. An older record has no such field, so the stream stays where it
    // is and the document keeps its present visibility.
    if (inVersion < kVersion - 0.0001f)
        return;
    std::uint32_t visible = 0;
    inStream >> visible;
    if (visible != 0)
        inDocument.Show();
    else
        inDocument.Hide();
}

OSStatus CGeneratorDocRecord::Write(CAudioGeneratorDoc& inDocument, CXStream* inStream, std::int32_t inType,
                                   std::uint32_t* outLength)
{
    // Both this check and the generator's come before the first field, so these two failures leave
    // the stream untouched. A later failure leaves the fields written so far in it.
    if (inStream == nullptr)
        return kStatusBadArgument;
    CAudioGenerator* generator = inDocument.GetAudioGeneratorRef();
    if (generator == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    try {
        const std::int64_t start = inStream->GetMarker();
        WriteHeader(*inStream, inType, inDocument.GetDocWindow());
        *inStream << static_cast<std::uint32_t>(generator->GetNumOfInsertEffects());
        LException::ThrowIfError(generator->WriteProjectData(inStream, nullptr));
        WriteMixer(*inStream, inDocument);
        WriteVisibility(*inStream, inDocument.GetDocWindow());
        // The length is the distance between two markers and so includes the generator's data: a
        // start at 100 and an end at 350 give 250. It is set only on success.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}

OSStatus CGeneratorDocRecord::Read(CAudioGeneratorDoc& inDocument, CXStream* inStream, std::int32_t inType,
                                  const std::function<OSStatus(std::uint32_t)>& inInitialize,
                                  std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        const std::int64_t start = inStream->GetMarker();
        const Header header = ReadHeader(*inStream, inType);
        std::uint32_t slotCount = 0;
        *inStream >> slotCount;
        // This must come before the generator is asked for, since the document is still being
        // built. The slot count precedes the generator's data in the record so that the document
        // can be made with the right number of slots before that data is loaded.
        LException::ThrowIfError(inInitialize(slotCount));
        CWindowBounds::RestoreBounds(inDocument.GetDocWindow(), header.bounds);
        // A document that still has no generator after its initialization ends the read here,
        // through the same catch as a stream failure.
        CAudioGenerator* generator = LException::ThrowIfNil(inDocument.GetAudioGeneratorRef());
        LException::ThrowIfError(generator->ReadProjectData(inStream, nullptr));
        // Sent once the stored values are in the generator. Its result is not looked at, so it
        // cannot fail the read.
        generator->DoCommand(kGeneratorCmdRefreshViews, nullptr);
        // Restoring the mixer may have to create its window, which needs the generator's chain of
        // slots; it therefore comes after the initialization.
        ReadMixer(*inStream, inDocument);
        ReadVisibility(*inStream, inDocument, header.version);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        // Nothing is rolled back: the document keeps whatever was built or restored before the
        // throw, and outLength is not set.
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
