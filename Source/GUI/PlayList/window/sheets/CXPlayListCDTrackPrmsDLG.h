#pragma once
// The CD-track parameters sheet of the PlayList window: one CD track at a
// time (start, pause and its automatic mode, copy and pre-emphasis flags,
// title, comment, ISRC code and CD-Text; its length shown), stepping through
// the CD order. Numbers and boxes act at once; the texts are taken on OK and
// when stepping, after the ISRC code is checked (an invalid code is kept
// only when the user asks for it). One opening is one undo step.

#include <cstdint>
#include <memory>

#include "CXPlayListItemSheet.h"

class CXControlWrapper;
class CXMultiEditNumCntrl;
class CXStaticTextWrapper;

class CXPlayListCDTrackPrmsDLG : public CXPlayListItemSheet {
public:
    static constexpr const char* kWindowName = "CXPlayListCDTrackPrmsDLG";
    enum : std::int32_t {
        kIndexLabel = 5000,
        kTitle = 5001,
        kLength = 5002,
        kStart = 5003,
        kComment = 5004,
        kPause = 5005,
        kISRC = 5006,
        kCopy = 5007,
        kEmphasis = 5008,
        kPerformer = 5010,
        kSongwriter = 5011,
        kComposer = 5012,
        kArranger = 5013,
        kMessage = 5014,
        kAutoPause = 5200,
        kShift = 5201,
    };

    CXPlayListCDTrackPrmsDLG(QWidget* inParentWindow, CCommandHandler* inHandler);
    ~CXPlayListCDTrackPrmsDLG() override;

    // Opens the sheet on the CD track of the CD index: 'nilP' for a missing
    // window, handler or PlayList, -9371 for a PlayList without CD tracks.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inHandler, CPlayList* inPlayList,
                                  std::uint32_t inIndex, CXPlayListCDTrackPrmsDLG** outSheet = nullptr);

    OSStatus FinishCreate() override;
    // The texts; 'asrt' (nothing taken) for an invalid ISRC code the user
    // did not choose to keep.
    OSStatus DoCollectDLGValues() override;
    OSStatus DoClose() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus UpdateValues(std::uint32_t inIndex) override;

    CXMultiEditNumCntrl* GetTimeField(std::int32_t inID) const;
    CXControlWrapper* GetWrapper(std::int32_t inID) const;
    // Whether a typed pause moves the regions; shared by every sheet of the
    // run, on at start.
    static std::int32_t GetShiftRegionsValue() { return sShiftRegions; }

protected:
    std::uint32_t ItemCount() const override;

private:
    OSStatus Fill(std::uint32_t inIndex, bool inAll);
    void Send(std::int32_t inCommand, double inValue);
    // The track's pause as the pause field shows it (none below zero).
    std::uint32_t ShownPause(std::int32_t inID) const;

    static inline std::int32_t sShiftRegions = 1;
    std::unique_ptr<CXStaticTextWrapper> mIndexLabel;
    // Length, start, pause.
    CXMultiEditNumCntrl* mTimes[3] = {};
    std::unique_ptr<CXControlWrapper> mWrappers[15];
};
