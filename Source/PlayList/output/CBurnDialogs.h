#pragma once
// CBurnDialogs: what the CD burner asks of its dialogs (the device choice,
// the burning dialog with its status and progress texts, speed menu, Start
// and Cancel buttons). The PlayList window gives the Qt dialogs; the tests
// script them. Each modal wait is a loop the burner runs itself: it calls
// Idle between its polls of the drive, and Idle answers false when the user
// pressed Cancel. The user's choices reach the burner as its commands
// (CAudioCDROMBurner::DoCommand): the speed (102), Start (103), Cancel (104).

#include <cstdint>
#include <string>
#include <vector>

class CAudioCDROMBurner;

class CBurnDialogs {
public:
    virtual ~CBurnDialogs() = default;
    // Set by the burner when it is given these dialogs; null when unbound.
    void SetBurner(CAudioCDROMBurner* inBurner) { mBurner = inBurner; }
    CAudioCDROMBurner* GetBurner() const { return mBurner; }
    // The chosen index, or -1 when cancelled.
    virtual int ChooseDevice(const std::vector<std::string>& inNames, int inCurrent) = 0;
    virtual void Show(const std::string& inDeviceName) = 0;
    virtual void Hide() = 0;
    virtual void SetTexts(const std::string& inStatus, const std::string& inProgress) = 0;
    virtual void SetProgress(float inFraction) = 0;
    // The ready state: the speed menu offers the disc's speeds ("N/A" for
    // none, the fastest current) and Start is enabled. The user answers with
    // the burner's commands: a speed chosen (102), then Start (103) or
    // Cancel (104); the burner calls Idle until Start or Cancel came.
    virtual void OfferSpeeds(const std::vector<std::uint32_t>& inSpeeds) = 0;
    // One turn of a modal wait; false when the user cancelled.
    virtual bool Idle() = 0;
    // An alert with its text and code.
    virtual void Alert(const std::string& inText, std::int32_t inCode) = 0;
    // The disc information dialog on the burner's disc-level data; nothing
    // where there is no such dialog.
    virtual void EditDiscInfo(CAudioCDROMBurner* /*inBurner*/) {}

private:
    CAudioCDROMBurner* mBurner = nullptr;
};
