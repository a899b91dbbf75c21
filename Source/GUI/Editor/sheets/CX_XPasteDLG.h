#pragma once
// The cross-fade paste sheet: the panel of the prepared cross-fade paste
// effect, so that the user sets the fades. OK hands the prepared request
// back to the owner (command 2054) once; Cancel sends nothing. The sheet
// holds a reference on the effect and the request's record while it lives.

#include <cstdint>

#include "CEditorProcessing.h"
#include "CXSheetDLG.h"

class CAudioEffect;
class CXEfxXPasteGUI;

class CX_XPasteDLG : public CXSheetDLG {
public:
    static constexpr std::int32_t kCmdConfirm = 2054;
    using Request = CEditorProcessing::ProcessEfxMsg;

    CX_XPasteDLG(QWidget* inParentWindow, CCommandHandler* inOwner);
    ~CX_XPasteDLG() override;

    // kErrNilPointer for a null argument or a request without its record,
    // effect or selection; the sheet then is not shown.
    static OSStatus ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, const Request* inRequest,
                                  CX_XPasteDLG** outSheet = nullptr);
    OSStatus Initialize(const Request* inRequest);
    OSStatus FinishCreate() override;
    OSStatus DoClose() override;

    CXEfxXPasteGUI* GetPanel() const { return mPanel; }

private:
    CCommandHandler* mOwner;
    CXEfxXPasteGUI* mPanel = nullptr; // a view of the sheet
    CAudioEffect* mEffect = nullptr;  // one reference
    Request mRequest;                 // holds its record and selection
};
