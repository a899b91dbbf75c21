#pragma once
// Status codes of the CD-Text packs and the DDP description files, answered
// by the encoder, the DDP file manager and the DDP folder reader.

#include "MacTypes.h"

constexpr OSStatus kStatusDDPFileMissing = 2404;        // a description file or the audio image is missing
constexpr OSStatus kStatusCDTextTooManyPacks = 12401;   // a language block needs more than 253 text packs
constexpr OSStatus kStatusCDTextBadCRC = 12402;         // a pack's CRC does not match its bytes
constexpr OSStatus kStatusCDTextBadPack = 12403;        // a pack's type, track, block or sequence is invalid
constexpr OSStatus kStatusCDTextItemTooLong = 12404;    // one text of a pack stream runs past the item limit
constexpr OSStatus kStatusDDPBadName = 12410;           // a file name in the map is unsafe (empty, '/', "..")
constexpr OSStatus kStatusDDPBadTime = 12411;           // a PQ time is malformed or beyond 99:59:74
constexpr OSStatus kStatusDDPTimeOrder = 12412;         // PQ records are out of order
constexpr OSStatus kStatusDDPTimePastImage = 12413;     // a PQ time lies past the end of the audio image
constexpr OSStatus kStatusDDPChecksumMismatch = 12414;  // a file's MD5 differs from the checksum file
constexpr OSStatus kStatusDDPBadChecksumFile = 12415;   // the checksum file has a malformed line
constexpr OSStatus kStatusDDPBadRecord = 12416;         // a description record has a malformed field
constexpr OSStatus kStatusDDPTooManyTracks = 12417;     // more than 99 tracks
constexpr OSStatus kStatusDDPDiscTooLong = 12418;       // a disc longer than a CD holds
