#pragma once
// What the audio files ask of the editing model above them: running an
// off-line effect (the processor's codes 18, 19, 20 and 24) and filling the
// application's audio clipboard (the copy of cut, copy and single-channel
// cut). The editing library installs its implementation at start-up; with
// none installed the effect codes answer 2394 and a copy reports that there
// is no clipboard. Main thread only.

#include <cstdint>

#include "MacTypes.h"

class CAFProcessorOpPrms;
class CAudioFile;
class CAudioFileProcessor;
class CAudioSelection;
class CMarkerManager;

class CAudioEditServices {
public:
    virtual ~CAudioEditServices() = default;

    // The installed services, or null.
    static CAudioEditServices* Get();
    // Installs the services (not owned; null removes them); answers the
    // previous ones.
    static CAudioEditServices* Set(CAudioEditServices* inServices);

    // Runs effect code inCode of the processor on the block; *outFrames
    // receives the frames written.
    virtual OSStatus RunEffect(CAudioFileProcessor* inProcessor, std::int32_t inCode, CAFProcessorOpPrms* inBlock,
                               std::uint32_t* outFrames) = 0;
    // Replaces the clipboard's content with the selection of the file (and
    // the markers inside it when given).
    virtual OSStatus FillClipboard(CAudioFile* inSource, CAudioSelection* inSelection, CMarkerManager* inMarkers) = 0;
};
