#pragma once
// CUndoRedoAction: one recorded edit of a document's undo history. Before the
// edit runs, every undo client writes a block with its present state into the
// action's data stream, a temporary file in the program's "Temporary Files"
// folder; undoing hands the action back to each client, which finds its own
// block by its client ID (CUndoRedoClient). The action also keeps the undo
// text, the kind of edit, the caller's data and when it was recorded.
//
// Made, filled, kept and destroyed by the undo manager; the destruction
// deletes the data file.

#include <cstdint>

#include "DateTimeRec.h"
#include "MacTypes.h"

class CXStream;
class CUndoRedoActionPrms;

// Origins of SetDataStreamMarker.
enum EStreamFrom : std::uint16_t {
    streamFrom_Start = 1,
    streamFrom_End = 2,   // back from the end
    streamFrom_Marker = 3,
};

class CUndoRedoAction {
public:
    // Mac file type and creator of the data files.
    static constexpr OSType kDataFileType = TypeCode("trsh");
    static constexpr OSType kDataFileCreator = TypeCode("trsh");

    // Reads the clock into the date and time.
    CUndoRedoAction();
    CUndoRedoAction(const CUndoRedoAction&) = delete;
    CUndoRedoAction& operator=(const CUndoRedoAction&) = delete;
    // Deletes the data file.
    virtual ~CUndoRedoAction();

    // Drops any data stream and makes a new, empty data file opened for
    // reading and writing. Answers 0 or the failure (the action then has no
    // stream).
    OSStatus Initialize();
    // The same, then takes the text, the action ID and the caller's data from
    // the parameters. Null parameters: 'nilP'.
    OSStatus Initialize(const CUndoRedoActionPrms* inPrms);
    // Releases the data stream (deleting its file with the last reference).
    void DisposeUndoFile();

    // The data stream; null before Initialize.
    CXStream* GetDataStream() const { return mDataStream; }
    // Moves the stream's marker; nothing without a stream.
    virtual void SetDataStreamMarker(std::int32_t inOffset, EStreamFrom inOrigin);

    // Copies the length-byte text into a 256-byte buffer; null does nothing.
    void GetUndoString(StringPtr outText) const;
    ConstStringPtr GetUndoString() const { return mUndoText; }
    // Copies a length-byte text in; null gives an empty text.
    void SetUndoString(ConstStringPtr inText);

    std::uint32_t GetUndoActionID() const { return mActionID; }
    void SetUndoActionID(std::uint32_t inActionID) { mActionID = inActionID; }
    std::uint32_t GetUserData() const { return mUserData; }
    // Answers the previous value.
    std::uint32_t SetUserData(std::uint32_t inUserData);
    void* GetUserDataPtr() const { return mUserDataPtr; }
    // Answers the previous value.
    void* SetUserDataPtr(void* inUserDataPtr);
    // Copies the date and time the action was recorded; null does nothing.
    void GetDateTime(DateTimeRec* outDateTime) const;

private:
    CXStream* mDataStream = nullptr;
    Str255 mUndoText{};
    std::uint32_t mActionID = 1;
    void* mUserDataPtr = nullptr;
    std::uint32_t mUserData = 0;
    DateTimeRec mDateTime;
};
