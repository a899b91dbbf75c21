#pragma once
// The resampling sheet of the editor window: a standard or a typed rate and
// the converter quality. OK sends its owner command 22601 with the rate and
// the quality; Cancel sends nothing.

#include <cstdint>
#include <string>

#include "CXResamplingDLGCommon.h"
#include "CXSheetDLG.h"
#include "EditorSheetRecords.h"

class CXResamplingDLG : public CXSheetDLG, public CXResamplingDLGCommon {
public:
    static constexpr std::int32_t kCmdResample = 22601;
    using Record = ResampleRecord;

    CXResamplingDLG(const std::string& inWindowName, QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXResamplingDLG() override;

    // Makes, fills and shows the sheet; returns at once. The sheet made is
    // given back through outSheet when asked.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const std::string& inWindowName,
                                  CXResamplingDLG** outSheet = nullptr);

    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

private:
    CCommandHandler* mOwner;
    Record mRecord;
};
