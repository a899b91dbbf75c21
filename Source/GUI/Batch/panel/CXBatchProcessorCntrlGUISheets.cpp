// The settings sheets the control panel opens on the batch window, each
// filled from the model; their results come back to ObeyCommand.

#include "CBatchProcessor.h"
#include "CXBPFadeInOutDLG.h"
#include "CXBPNormalizeToDLG.h"
#include "CXBPOutFilePrmsDLG.h"
#include "CXBPPitchChangerDLG.h"
#include "CXBatchProcessorCntrlGUI.h"

void CXBatchProcessorCntrlGUI::OpenSheet(std::int32_t inID)
{
    CBatchProcessor* model = Model();
    if (model == nullptr)
        return;
    switch (inID) {
    case 2151:
        mLastSheet = CXBPPitchChangerDLG::ExecuteDialog(mWindow, this, model->GetPitchChangeValue());
        break;
    case 2153:
        mLastSheet = CXBPFadeInOutDLG::ExecuteDialog(mWindow, this, model->GetFadeInValue(), model->GetFadeOutValue(),
                                                     model->GetFadeInCurveExp(), model->GetFadeOutCurveExp());
        break;
    case 2154:
        mLastSheet = CXBPNormalizeToDLG::ExecuteDialog(mWindow, this, model->GetNormalizeToValue());
        break;
    case 4100: {
        BatchOutFilePrms prms;
        model->GetFileFormat(&prms);
        mLastSheet = CXBPOutFilePrmsDLG::ExecuteDialog(mWindow, this, prms);
        break;
    }
    default:
        break;
    }
}
