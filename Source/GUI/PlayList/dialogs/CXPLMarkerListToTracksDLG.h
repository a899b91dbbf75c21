#pragma once
// The sheet asked before the markers of an edited file become PlayList
// tracks, when the first marker is not at the file's start: whether the
// part before it becomes a track too, and its name. OK answers the owner
// with command 17140 and the answer record; Cancel answers nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "CXControlWrapper.h"
#include "CXSheetDLG.h"
#include "MarkerListToTracksAnswer.h"

class QLineEdit;

class CXPLMarkerListToTracksDLG : public CXSheetDLG {
public:
    static constexpr const char* kDefaultName = "The Beginning";

    CXPLMarkerListToTracksDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXPLMarkerListToTracksDLG() override;

    // kErrNilPointer without a window or an owner.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner,
                                  CXPLMarkerListToTracksDLG** outSheet = nullptr);
    OSStatus Initialize(std::int32_t inBoxValue, const std::string& inName);
    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

    CXControlWrapper* GetBeginningBox() const { return mBeginning.get(); }
    QLineEdit* GetNameField() const;

private:
    CCommandHandler* mOwner;
    std::unique_ptr<CXControlWrapper> mBeginning;
    std::unique_ptr<CXControlWrapper> mName;
};
