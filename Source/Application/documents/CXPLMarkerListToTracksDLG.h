#pragma once
// CXPLMarkerListToTracksDLG: the sheet that asks, before the marker list of a
// file becomes PlayList tracks, whether a first track is to run from the
// file's start to the first marker, and its name. OK answers the owner with
// command 17140 and the answer record; Cancel answers nothing.

#include <cstdint>

#include "CXSheetDLG.h"
#include "CXString.h"
#include "MarkerListToTracksAnswer.h"

class QCheckBox;
class QLineEdit;

class CXPLMarkerListToTracksDLG : public CXSheetDLG {
public:
    using Answer = MarkerListToTracksAnswer;

    CXPLMarkerListToTracksDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CXPLMarkerListToTracksDLG() override;

    OSStatus DoCollectDLGValues() override;
    QCheckBox* GetAddFirstBox() const { return mAddFirst; }
    QLineEdit* GetNameField() const { return mName; }

private:
    Answer mAnswer;
    QCheckBox* mAddFirst = nullptr;
    QLineEdit* mName = nullptr;
};
