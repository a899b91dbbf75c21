#pragma once
// CPhysicalFileSaver: the saves of a physical file: in place, as a new file
// (continuing on it), a copy, and the frames of a selection as a new file.
// Every save that writes samples goes through the export edit (17): an
// audio file over the physical file reads the sound (through the edit list
// of an editable file) and the export writes it, in the destination's
// format, into a new file.
//
// Nothing is ever written over an existing file before the new content is
// complete: a new file is written under a temporary name in the target's
// own folder and, once whole and flushed, exchanged with the target (an
// existing target) or renamed to the target's name. A save in place that
// needs more than its header rewritten does the same with the disk file and
// then reopens the physical file on the new content. A failure at any point
// leaves the target with its old content and removes the temporary.
//
// Audio files and the document call these (CAudioFile::DoSave and the
// rest). Main thread. Statuses are full 32-bit codes.

#include <cstdint>
#include <string>

#include "FSRef.h"
#include "MacTypes.h"

// A save refused because another program rewrote the file in place while
// the sound still reads from it (see FileForks::ChangedElsewhere).
constexpr OSStatus kStatusChangedByAnotherProgram = 11420;
// A save refused because the sound is longer than the destination format
// can describe: a WAVE or AIFF file counts its bytes, and every format its
// frames, in 32 bits.
constexpr OSStatus kStatusTooLongForFormat = 11421;
// A save in place refused because another program put a new file under the
// file's name (written elsewhere and renamed over it) after it was opened:
// writing the sound there would throw that program's file away.
constexpr OSStatus kStatusReplacedByAnotherProgram = 11422;
// An edit refused for the reason of kStatusChangedByAnotherProgram: it would
// read the other program's samples (or nothing, past a cut) as the sound's.
constexpr OSStatus kStatusEditReadsAnotherProgramsChange = 11423;

class CAppSpecificChunk;
class CAudioFilePrms;
class CAudioSelection;
class CPhysicalFile;

class CPhysicalFileSaver {
public:
    // The quick path rewrites only the header and the program's chunk when
    // the samples are clean, the file has no other names (hard links, which
    // keep the old file as with any other save) and it can take them in
    // place, under a journal (see FileJournal), so that a failure or a crash
    // at any moment leaves the old header and chunk; its cost does not
    // depend on the length of the sound. Otherwise the whole file is
    // rewritten and the object reopened on it. Either way, temporaries that
    // killed saves of the file left behind are removed. When another program
    // has since put a new file under the name, nothing is written and the
    // answer is kStatusReplacedByAnotherProgram.
    static OSStatus DoSave(CPhysicalFile& ioFile, CAppSpecificChunk* inChunk);
    // Writes the file at the URL and continues on it.
    static OSStatus DoSaveAs(CPhysicalFile& ioFile, const std::string& inURL, CAudioFilePrms* inPrms,
                             CAppSpecificChunk* inChunk);
    static OSStatus DoSaveACopyAs(CPhysicalFile& inFile, const std::string& inURL, CAudioFilePrms* inPrms,
                                  std::uint8_t inMixDown, CAppSpecificChunk* inChunk);
    // The selected frames (mixed to the parameters' channel count with
    // inMixDown) as a new file at the URL; the loop moves along when it lies
    // inside the selection.
    static OSStatus DoSaveAudioSelectionAs(CPhysicalFile& inFile, const std::string& inURL, CAudioFilePrms* inPrms,
                                           CAudioSelection* inSelection, std::uint8_t inMixDown,
                                           CAppSpecificChunk* inChunk);
    // Whether the sound still reads samples from its disk file and another
    // program has rewritten that file in place since: those samples are no
    // longer the ones the sound was made of, and whatever were written now
    // would mix the other program's samples into it. (A file replaced by a
    // rename leaves the one opened readable as it was; DoSave refuses it for
    // the other program's file under the name.) Every save answers
    // kStatusChangedByAnotherProgram then, writing nothing.
    static bool ReadsAnotherProgramsChange(const CPhysicalFile& inFile);
    // Whether inFrames frames in the format, channels and sample size of
    // inPrms fit the sizes its header stores: kStatusNoErr, or
    // kStatusTooLongForFormat. Every save asks before it writes anything, so
    // a sound too long is refused instead of saved with sizes that disagree
    // with the file (and read back cut short).
    static OSStatus CheckFitsFormat(const CAudioFilePrms& inPrms, std::uint64_t inFrames);
    // The most frames a file of the format, channels and sample size of
    // inPrms holds.
    static std::uint64_t GetMaxFrames(const CAudioFilePrms& inPrms);

private:
    // Writes the new file's complete content into the empty temporary at
    // inPath, which already carries its type and creator. A failure deletes
    // inPath.
    static OSStatus WriteNewFile(CPhysicalFile& inFile, const std::string& inPath, CAudioFilePrms* inPrms,
                                 CAudioSelection* inSelection, std::uint8_t inMixDown, CAppSpecificChunk* inChunk);
    // Reopens the object on its disk file after the content changed.
    static OSStatus Reopen(CPhysicalFile& ioFile, const FSRef& inFileRef, std::int16_t inPermission,
                           bool inOverview, bool inSampleBuffer);
};
