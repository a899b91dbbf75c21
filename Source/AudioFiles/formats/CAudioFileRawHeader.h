#pragma once
// CAudioFileRawHeader: the header of files that hold bare sample frames with
// no header the program can read: files the user opens as raw data, and any
// file whose type is none of 'AIFF', 'WAVE' and 'Sd2f'. Nothing is read from
// the file: the caller's parameters (channels, bits per sample, floats, byte
// order, rate and the sample offset) describe the samples, and the header
// only derives where the sound starts and how many whole frames it holds.
// Raw files are never written through it: the physical file refuses to save
// them (IsSaveSupported is false).

#include "CAudioFileHeader.h"

class CAudioFileRawHeader : public CAudioFileHeader {
public:
    CAudioFileRawHeader() = default;

    // Takes the record (see the base) and sets the sound start to its sample
    // offset. 0, also without parameters.
    OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) override;
    // The number of frames: the whole frames between the sample offset and
    // the end of the data fork (0 when the offset lies at or past the end).
    // Frames of no size leave the count unchanged. No parameters or no
    // physical file: 'nilP' (16-bit).
    OSStatus Load() override;
    // Nothing is written: 0.
    OSStatus Save() override;
    OSStatus SaveTo(CFile* inFile) override;
    bool IsSaveSupported() override;
    OSType GetAudioFileHeaderType() override;
};
