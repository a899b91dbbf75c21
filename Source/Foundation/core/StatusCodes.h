#pragma once
// Status codes shared by every subsystem. A status is a signed 32-bit value,
// 0 for success; negative values are Mac OS error codes or the program's own
// failures, positive values are program codes (some, like kStatusDoneTellViews,
// are not failures). Codes that belong to one class are declared next to it.

#include "MacTypes.h"

constexpr OSStatus kStatusNoErr = 0;

// Mac OS codes the program produces or tests.
constexpr OSStatus kStatusDirFull = -33;
constexpr OSStatus kStatusDiskFull = -34;
constexpr OSStatus kStatusNoSuchVolume = -35;
constexpr OSStatus kStatusIOErr = -36;
constexpr OSStatus kStatusBadName = -37;
constexpr OSStatus kStatusFileNotOpen = -38;
constexpr OSStatus kStatusEndOfFile = -39;
constexpr OSStatus kStatusPositionBeforeStart = -40;
constexpr OSStatus kStatusTooManyFilesOpen = -42;
constexpr OSStatus kStatusFileNotFound = -43;
constexpr OSStatus kStatusWriteProtected = -44;
constexpr OSStatus kStatusFileLocked = -45;
constexpr OSStatus kStatusVolumeLocked = -46;
constexpr OSStatus kStatusFileBusy = -47;
constexpr OSStatus kStatusDuplicateFile = -48;
constexpr OSStatus kStatusParamErr = -50;
constexpr OSStatus kStatusRefNumErr = -51;
constexpr OSStatus kStatusPermissionErr = -54;
constexpr OSStatus kStatusWritePermissionErr = -61;
constexpr OSStatus kStatusMemFull = -108;
constexpr OSStatus kStatusDirNotFound = -120;
constexpr OSStatus kStatusUserCanceled = -128;

// The program's own failures.
constexpr OSStatus kStatusMissingObject = -10245;
constexpr OSStatus kStatusCommandNotTaken = -9874;
constexpr OSStatus kStatusNotOwner = -15399;       // ReleaseOwner by a caller that is not the owner
constexpr OSStatus kStatusAlreadyOwned = -15400;   // SetOwner on an owned object
constexpr OSStatus kStatusMarkerForeignCaller = -13999;
constexpr OSStatus kStatusMarkerFixed = -13998;

// Program codes.
constexpr OSStatus kStatusUnsupported = 2394;      // this object does not support the operation
constexpr OSStatus kStatusGeneralFailure = 2396;   // "Unknown Internal Error"
constexpr OSStatus kStatusBadArgument = 2397;      // invalid or missing argument
constexpr OSStatus kStatusDoneTellViews = 2398;    // done, and the views must be told
constexpr OSStatus kStatusAlreadyOpen = 2399;
constexpr OSStatus kStatusBuffersNotReady = 2401;
constexpr OSStatus kStatusClientNotRegistered = 2411; // removing a client that is not in the manager's list
constexpr OSStatus kStatusNoClientRegistered = 2412;  // removing a client from an empty list
constexpr OSStatus kStatusNotSupportedHere = 2413;
constexpr OSStatus kStatusAlreadyReported = 2415;  // the user has been told already
constexpr OSStatus kStatusLocked = 3290;           // skipped because the object is locked

// Thrown four-character codes.
constexpr OSStatus kStatusNilPointer = kErrNilPointer; // 'nilP'
constexpr OSStatus kStatusAssertion = kErrAssertion;   // 'asrt'
