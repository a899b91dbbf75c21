#pragma once
// The application-modal question of the sample-rate conversion quality,
// asked before the PlayList is exported, burnt or written as DDP at another
// rate. It opens on the quality chosen last in it or in the editor's
// resampling sheet, whatever the caller passes in.

#include <cstdint>
#include <memory>

#include <QMenu>

#include "CXDialog.h"
#include "CXMenuController.h"

class CXPLResamplingQIDDLG : public CXDialog {
public:
    CXPLResamplingQIDDLG();
    ~CXPLResamplingQIDDLG() override;

    // 1 for OK (the quality stored through ioQuality), 0 for Cancel;
    // kErrNilPointer's failure answers 0 too.
    static std::int32_t ExecuteDialog(std::int32_t* ioQuality);
    OSStatus FinishCreate() override;
    virtual OSStatus Initialize();
    // The chosen item (1-based), remembered for the next question.
    virtual std::int32_t GetQualityID();

    CXPopupMenuController* GetQualityMenu() const { return mQuality.get(); }

private:
    std::unique_ptr<CXPopupMenuController> mQuality;
};
