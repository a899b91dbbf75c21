#pragma once
// StUndoRecordingOff: undo recording of a client switched off for a scope,
// so that the nested commands of a compound edit (or of an import) add no
// steps of their own.

#include "CUndoRedoClient.h"

class StUndoRecordingOff {
public:
    explicit StUndoRecordingOff(CUndoRedoClient& inClient) : mClient(inClient) { mClient.DisableUndoRedo(); }
    ~StUndoRecordingOff() { mClient.EnableUndoRedo(); }
    StUndoRecordingOff(const StUndoRecordingOff&) = delete;
    StUndoRecordingOff& operator=(const StUndoRecordingOff&) = delete;

private:
    CUndoRedoClient& mClient;
};
