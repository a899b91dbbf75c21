#pragma once
// The disc information dialog: the EAN/UPC catalogue number, whether CD-Text
// is written, and the disc's CD-Text (six texts and the genre) that the next
// burn and the DDP export use. It edits the burner's disc-level data in place
// on OK; Cancel stores nothing. An EAN/UPC code that is not 12 or 13 digits
// is kept only when the user answers "Keep it" to the warning.

#include <array>
#include <cstdint>
#include <memory>

#include <QMenu>

#include "CXControlWrapper.h"
#include "CXDialog.h"
#include "CXMenuController.h"

class CAudioCDROMBurner;

class CXCDROMDiscInfoDLG : public CXDialog {
public:
    // Control IDs (signature 'cdSD').
    enum : std::int32_t {
        kEANCode = 2000,
        kCDTextOnOff = 5000,
        kTitle = 5001,
        kPerformer = 5010,
        kSongwriter = 5011,
        kComposer = 5012,
        kArranger = 5013,
        kMessage = 5014,
        kGenre = 5015
    };
    static constexpr const char* kEANWarning = "WARNING: this is an invalid EAN/UPC code. It must be 12 or 13 "
                                               "characters long, only numerical digits.";

    CXCDROMDiscInfoDLG();
    ~CXCDROMDiscInfoDLG() override;

    // Runs the dialog on the burner's disc data; always 0 (a failure goes to
    // the debug report and stores nothing).
    static std::int32_t ExecuteDialog(CAudioCDROMBurner* inBurner);

    OSStatus FinishCreate() override;
    virtual OSStatus Initialize(CAudioCDROMBurner* inBurner);
    OSStatus DoCollectDLGValues() override;

    // The six text fields in the record's order (title, performer,
    // songwriter, composer, arranger, message); null when missing.
    CXControlWrapper* GetTextField(int inIndex) const;
    CXControlWrapper* GetEANField() const { return mEAN.get(); }
    CXControlWrapper* GetCDTextBox() const { return mCDText.get(); }
    CXPopupMenuController* GetGenreMenu() const { return mGenre.get(); }

private:
    std::array<std::unique_ptr<CXControlWrapper>, 6> mTexts;
    std::unique_ptr<CXControlWrapper> mEAN;
    std::unique_ptr<CXControlWrapper> mCDText;
    std::unique_ptr<CXPopupMenuController> mGenre;
    CAudioCDROMBurner* mBurner = nullptr;
};
