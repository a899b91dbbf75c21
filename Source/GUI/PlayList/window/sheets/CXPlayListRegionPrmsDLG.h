#pragma once
// The region parameters sheet of the PlayList window: one region at a time
// (name, comment, start, gain, the fades' lengths, curve points and
// automatic lengths; its length and file shown), stepping through the play
// order. Every change goes to the PlayList at once and the fields then show
// the model's values; the two texts are taken on OK and when stepping. All
// changes of one opening are one undo step, which OK and Cancel both keep.

#include <cstdint>
#include <memory>

#include "CXPlayListItemSheet.h"

class CCommandHandler;
class CPlayList;
class CXControlWrapper;
class CXFloatEditCntrl;
class CXLittleArrows;
class CXMultiEditNumCntrl;
class CXStaticTextWrapper;
class CXTextControl;
class QLineEdit;

class CXPlayListRegionPrmsDLG : public CXPlayListItemSheet {
public:
    static constexpr const char* kWindowName = "CXPlayListRegionPrmsDLG";
    static constexpr OSStatus kStatusEmptyPlayList = kStatusNoItems;
    // Control IDs (and their messages).
    enum : std::int32_t {
        kPlayOrderLabel = 5000,
        kName = 5001,
        kLength = 5002,
        kStart = 5003,
        kGain = 5004,
        kComment = 5005,
        kPath = 5006,
        kFadeInLength = 5100,
        kFadeInX = 5101,
        kFadeInY = 5102,
        kFadeInAuto = 5103,
        kFadeInReset = 5104,
        kFadeOutLength = 5200,
        kFadeOutX = 5201,
        kFadeOutY = 5202,
        kFadeOutAuto = 5203,
        kFadeOutReset = 5204,
    };

    CXPlayListRegionPrmsDLG(QWidget* inParentWindow, CCommandHandler* inHandler);
    ~CXPlayListRegionPrmsDLG() override;

    // Opens the sheet on the region of the play order: 'nilP' for a missing
    // window, handler or PlayList, -9371 for an empty PlayList. The sheet
    // lives until it is closed; outSheet (when given) receives it.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inHandler, CPlayList* inPlayList,
                                  std::uint32_t inPlayOrder, CXPlayListRegionPrmsDLG** outSheet = nullptr);

    OSStatus FinishCreate() override;
    OSStatus DoCollectDLGValues() override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus UpdateValues(std::uint32_t inPlayOrder) override;
    virtual void UpdateLengthValues(std::uint32_t inPlayOrder);

    std::uint32_t GetPlayOrder() const { return GetNumber(); }
    CXMultiEditNumCntrl* GetTimeField(std::int32_t inID) const;
    CXFloatEditCntrl* GetFloatField(std::int32_t inID) const;
    // The little arrows beside a number field (the gain and the fade points).
    CXLittleArrows* GetArrows(std::int32_t inID) const;
    CXControlWrapper* GetWrapper(std::int32_t inID) const;
    QLineEdit* GetNameEdit() const;
    QLineEdit* GetCommentEdit() const;
    CXStaticTextWrapper* GetPlayOrderLabel() const { return mPlayOrderLabel.get(); }
    CXTextControl* GetPathField() const { return mPath; }

protected:
    std::uint32_t ItemCount() const override;

private:
    OSStatus Fill(std::uint32_t inPlayOrder, bool inAll);
    void Send(std::int32_t inCommand, double inValue = 0.0, double inValue2 = 0.0);

    std::unique_ptr<CXStaticTextWrapper> mPlayOrderLabel;
    // Time fields: length, start, fade-in and fade-out lengths.
    CXMultiEditNumCntrl* mTimes[4] = {};
    // Gain, fade-in X and Y, fade-out X and Y.
    CXFloatEditCntrl* mFloats[5] = {};
    CXLittleArrows* mArrows[5] = {};
    // Name, comment, previous, next, the automatic boxes and reset buttons.
    std::unique_ptr<CXControlWrapper> mWrappers[8];
    CXTextControl* mPath = nullptr;
};
