#pragma once
// The tempo sheet: the tempo that a count of beats gives over a range of the
// editor's file, recomputed at every change of the count. It only shows; OK
// and Cancel close it.

#include <cstdint>

#include "CReceiver.h"
#include "CXBpmFields.h"
#include "CXSheetDLG.h"

class CXBpmSheet : public CXSheetDLG, public CReceiver, public CXBpmFields {
public:
    CXBpmSheet(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXBpmSheet() override;

    // kErrNilPointer without a window or an owner.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, std::uint32_t inRate,
                                  std::uint32_t inLength, CXBpmSheet** outSheet = nullptr);
    OSStatus Initialize(float inRate, std::uint32_t inLength);
    OSStatus FinishCreate() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
};
