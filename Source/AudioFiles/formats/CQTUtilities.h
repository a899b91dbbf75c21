#pragma once
// CQTUtilities: files in formats that the program's own readers do not know
// are brought in by converting their sound into a new 16-bit AIFF file,
// which is then opened like any audio file; in the other direction an audio
// file's sound can be exported to those formats. The media library behind
// it is libsndfile, for MP3, FLAC, Ogg Vorbis and Opus only (MP3 files are
// read by libmpg123, which libsndfile itself uses, so that a damaged frame
// costs only its own sound and nothing is printed): AIFF and AIFC,
// WAVE, Sound Designer II and raw files are read and written by the
// program's own code, here too (the AIFF is written by the AIFF header and
// sample codec).
//
// A "movie" is a sound source: OpenMovie makes one from an importable file;
// a caller that exports one of the program's own files gives its own
// CQTMovie that reads the file's frames. Used by the application's open and
// export commands.

#include <cstdint>
#include <string>

#include "FSRef.h"
#include "MacTypes.h"

// A sound source that can be converted or exported.
class CQTMovie {
public:
    virtual ~CQTMovie() = default;
    virtual std::uint32_t GetNumOfChannels() const = 0;
    virtual double GetSampleRate() const = 0;
    // Moves back to the first frame: 0 or a failure.
    virtual OSStatus Rewind() = 0;
    // Reads up to inFrames interleaved frames (full scale +-1.0): the frames
    // read, 0 at the end, or a negative count for a failure.
    virtual std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) = 0;
    // The frames the movie holds, as far as known before it is read; 0 when
    // it is not (the progress of a conversion then shows no count).
    virtual std::int64_t GetNumOfFrames() const { return 0; }
};
using Movie = CQTMovie*;

class CQTUtilities {
public:
    CQTUtilities() = delete;

    // The media library of this machine cannot read or write the format.
    static constexpr OSStatus kStatusMediaFormatUnavailable = 2419;
    // The format's encoder cannot hold the sound's sample rate, or its channels.
    static constexpr OSStatus kStatusMediaRateRefused = 2420;
    static constexpr OSStatus kStatusMediaChannelsRefused = 2421;
    // The file is of no importable format (or of one the program reads itself).
    static constexpr OSStatus kStatusNotImportable = -1;
    // The creator code of the files written.
    static constexpr OSType kCreator = TypeCode("QrM+");
    static constexpr OSType kAIFFType = TypeCode("AIFF");

    // The movie made from an MP3, FLAC, Ogg Vorbis or Opus file, owned by
    // the caller (DisposeMovie), or null: without a spec ('nilP'), for a
    // file of no importable format (-1, which includes the program's own
    // formats, and a missing file), when the media library lacks the file's
    // format (2419), or with the file layer's status for a file that may not
    // be read or is no regular file (a named pipe is never opened). The
    // status goes to outStatus when given.
    static Movie OpenMovie(const FSSpec* inSpec, OSStatus* outStatus = nullptr);
    static void DisposeMovie(Movie inMovie);
    // True when the movie has sound: at least one channel.
    static bool HasSoundTrack(Movie inMovie);
    // Converts the whole sound into a 16-bit big-endian AIFF file of the
    // movie's rate and channel count, type 'AIFF', creator 'QrM+'. The file
    // is written beside the target and put in its place only when complete
    // (an existing file of that name is replaced then). 0, or -1 on any
    // failure (no movie, no sound, a read or write failure, more frames than
    // an AIFF file holds), or kStatusUserCanceled when the user stopped it
    // in the progress display; nothing is left behind after either.
    static OSStatus SaveMovieToAIFF(Movie inMovie, const FSSpec* inSpec);
    // The interactive export: the save dialog asks for the file, whose
    // extension chooses the format (".mp3", ".flac", ".ogg" for Ogg Vorbis,
    // ".opus"); an existing file of the chosen name is replaced. 0, or -1
    // for a null movie, a cancel or a failure.
    static OSStatus ExportMovie(Movie inMovie);
    // The export into a given file. 0; 2419 when the media library lacks
    // the format (or cannot write it at the movie's rate and channels);
    // 2397 for an extension of no export format; -1 for another failure.
    static OSStatus ExportMovieToFile(Movie inMovie, const std::string& inPath);
    // Whether the media library of this machine has the export format of
    // this extension.
    static bool IsExportFormatAvailable(const std::string& inExtension);
    // Whether the extension (without its dot, in any case) names an export
    // format, whether or not this machine's media library has it.
    static bool IsExportFormatExtension(const std::string& inExtension);
    // Whether the media library of this machine has any export format.
    static bool HasExportFormats();

private:
    static OSStatus DoSaveMovieToAIFF(Movie inMovie, const std::string& inPath);
};
