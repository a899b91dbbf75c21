#pragma once
// Status codes of the audio files' reading and writing operations, shared by
// the streaming (CAudioFileHD) and memory (CAudioFileRAM) audio files and
// tested by the players, recorders and the overview.

#include "MacTypes.h"

constexpr OSStatus kStatusChannelCountDiffers = 11232;   // SaveASync with another channel count than the file's
constexpr OSStatus kStatusIOBufferMissing = 11233;       // a buffer the operation needs does not exist
constexpr OSStatus kStatusSamplesDidNotFit = 11236;      // the samples did not all fit the sample buffer
constexpr OSStatus kStatusSampleLoadFailed = 11241;      // the read of the samples failed or came short
constexpr OSStatus kStatusWrongProperties = 11243;       // the properties flag lacks the buffers needed
constexpr OSStatus kStatusEndOfPlayRange = 11245;        // the read reached the end of the play range
constexpr OSStatus kStatusEmptyPlayRange = 11246;        // the read starts at the end of an empty play range
constexpr OSStatus kStatusASyncStillPending = 11247;     // asynchronous I/O still in flight after the wait
constexpr OSStatus kStatusEditFileUnusable = 11249;      // the physical file's edit file cannot be used
constexpr OSStatus kStatusBlockNotLoaded = 11253;        // the block was not loaded yet; it has been requested
// Playback met the end of the samples on the disk before the file's length:
// the file was cut short after it was opened.
constexpr OSStatus kStatusPlaybackFileCutShort = 11424;
