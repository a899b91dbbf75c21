#pragma once
// The common part of the PlayList window's two parameter sheets (regions
// and CD tracks): a sheet on the PlayList window that shows one item at a
// time by its 1-based number, steps to the previous and next item, sends
// every change to the PlayList at once and gathers all changes of one
// opening into one undo step (its begin command when it opens, its end
// command when it closes). It holds one reference on the PlayList.

#include <cstdint>
#include <string>

#include "CReceiver.h"
#include "CXSheetDLG.h"

class CCommandHandler;
class CPlayList;
class CXControlWrapper;
class CXMultiEditNumCntrl;
class QLineEdit;

class CXPlayListItemSheet : public CXSheetDLG, public CReceiver {
public:
    static constexpr const char* kInterfaceFile = "PlayList";
    static constexpr OSStatus kStatusNoItems = -9371;
    static constexpr std::int32_t kPrevious = 1100;
    static constexpr std::int32_t kNext = 1101;

    CXPlayListItemSheet(const std::string& inWindowName, QWidget* inParentWindow, CCommandHandler* inHandler,
                        std::int32_t inBeginCommand, std::int32_t inEndCommand);
    ~CXPlayListItemSheet() override;

    // Takes the PlayList and the item number (0 keeps 1) and builds the
    // sheet; 'nilP' for no PlayList.
    virtual OSStatus Initialize(CPlayList* inPlayList, std::uint32_t inNumber);
    OSStatus DoClose() override;
    virtual OSStatus UpdateValues(std::uint32_t inNumber) = 0;

    std::uint32_t GetNumber() const { return mNumber; }
    // Frames as the time fields show them (the nearest millisecond, at the
    // rate cut to a whole number) and typed milliseconds as frames (in
    // double, cut to the 32-bit frame range, never wrapped).
    static std::int32_t FramesToFieldMs(std::uint32_t inFrames, float inRate);
    static double FieldMsToFrames(std::int32_t inMilliseconds, float inRate);
    // The same for a field that shows inFrames: the number it shows for them,
    // given back as it stands, keeps them (a millisecond is coarser than a
    // frame, so turning it back would move them).
    static double FieldMsToFrames(std::int32_t inMilliseconds, float inRate, std::uint32_t inShownFrames);

protected:
    // Makes the sheet on its parent, initialises it and shows it; the sheet
    // (when made) goes to outSheet. 'nilP' for a missing window, handler or
    // PlayList, -9371 when inCount is 0.
    template <class Sheet>
    static OSStatus Execute(QWidget* inParentWindow, CCommandHandler* inHandler, CPlayList* inPlayList,
                            std::uint32_t inCount, std::uint32_t inNumber, const char* inFailure, Sheet** outSheet)
    {
        OSStatus status = Check(inParentWindow, inHandler, inPlayList, inCount);
        if (status == 0) {
            auto* sheet = new Sheet(inParentWindow, inHandler);
            status = sheet->Initialize(inPlayList, inNumber);
            if (status != 0) {
                delete sheet;
            } else {
                sheet->Show();
                if (outSheet != nullptr)
                    *outSheet = sheet;
            }
        }
        Report(inFailure, status);
        return status;
    }
    // The number of items to step through.
    virtual std::uint32_t ItemCount() const = 0;
    // Opens the undo step; the subclass calls it once its controls exist.
    void BeginStep();
    // A time field on its placeholder ('TxCT'), 0 to 2147483647, value 0,
    // its message its ID; the sheet listens to it when asked. Null when
    // missing.
    CXMultiEditNumCntrl* MakeTimeField(std::int32_t inID, bool inListen);
    // A standard control ('plTk') wrapped, its command its ID, the sheet a
    // receiver of it. Null when missing.
    CXControlWrapper* MakeWrapper(std::int32_t inID);
    static QLineEdit* LineEdit(const CXControlWrapper* inWrapper);
    // The previous and next buttons: the texts are taken, then the number
    // moves and the fields show the new item. True when inMessage was one
    // of them.
    bool Step(std::int32_t inMessage);
    void EnableSteps(CXControlWrapper* inPrevious, CXControlWrapper* inNext) const;

    CPlayList* mPlayList = nullptr;
    std::uint32_t mNumber = 1;

private:
    static OSStatus Check(QWidget* inParentWindow, CCommandHandler* inHandler, CPlayList* inPlayList,
                          std::uint32_t inCount);
    static void Report(const char* inFailure, OSStatus inStatus);

    std::int32_t mBeginCommand;
    std::int32_t mEndCommand;
    bool mStepOpen = false;
};
