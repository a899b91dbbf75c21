#pragma once
// The insert-silence sheet: a length typed in frames or as a time, each
// field following the other at the file's rate. OK sends the owner command
// 20352 with the position and the length in frames.

#include <cstdint>

#include "CReceiver.h"
#include "CXSheetDLG.h"
#include "EditorSheetRecords.h"

class CXEditNumCntrl;
class CXMultiEditNumCntrl;

class CXInsertSilenceDLG : public CXSheetDLG, public CReceiver {
public:
    static constexpr std::int32_t kCmdInsertSilence = 20352;
    static constexpr std::int32_t kFramesID = 2200;
    static constexpr std::int32_t kTimeID = 2201;
    using Record = InsertSilenceRecord;

    CXInsertSilenceDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXInsertSilenceDLG() override;

    // The file's rate as it is (a fractional AIFF rate too); kStatusAssertion
    // for a rate that is not above 0.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, double inRate,
                                  std::uint32_t inPosition, CXInsertSilenceDLG** outSheet = nullptr);
    OSStatus Initialize(double inRate, std::uint32_t inPosition);
    OSStatus FinishCreate() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // A time longer than a length of frames holds is refused with an alert.
    OSStatus DoCollectDLGValues() override;
    OSStatus DoClose() override;

    CXEditNumCntrl* GetFramesField() const { return mFrames; }
    CXMultiEditNumCntrl* GetTimeField() const { return mTime; }
    std::uint32_t GetLength() const { return mLength; }

private:
    CCommandHandler* mOwner;
    CXEditNumCntrl* mFrames = nullptr;
    CXMultiEditNumCntrl* mTime = nullptr;
    double mRate = 0.0;
    std::uint32_t mLength = 0;
    std::uint32_t mPosition = 0;
    bool mTooLong = false;
    Record mRecord;
};
