/*
 * Checks that there is something to remove, settles whether the documents close too, then hands
 * the removal to the model as one command. Nothing in the model is changed before the question is
 * answered.
 */
#include "BatchItemRemoval.h"

#include <QWidget>

#include "CBatchProcessor.h"
#include "CXAlert.h"

namespace BatchItemRemoval {

namespace {

constexpr const char* kTable = "BatchProcessor";
constexpr const char* kNoSelection =
    "There are not selected items to remove. Please select first the items you wish to remove from the list.";
constexpr const char* kEmpty = "Sorry, the table is empty.";
constexpr const char* kAskSelected = "Removing the selected item(s), do you want also to close the audio file "
                                     "document? You can also decide to keep the document loaded into the current "
                                     "project.";
constexpr const char* kAskAll = "Removing all the items, do you want also to close the audio file documents? You "
                                "can also decide to keep the document loaded into the current project.";

} // namespace

void Remove(CBatchProcessor* inModel, Target inTarget, bool inOptionHeld, QWidget* inWindow, bool inSayWhenEmpty)
{
    if (inModel == nullptr)
        return;
    const bool all = inTarget == Target::kAll;
    if (all ? inModel->GetTracksCount() == 0 : !inModel->IsThereASelectedItem(nullptr)) {
        // A missing selection is always reported; an empty table only when the caller asks for it.
        if (!all || inSayWhenEmpty)
            DoErrorSheetByID(kTable, all ? kEmpty : kNoSelection, inWindow, nullptr, nullptr, 0);
        return;
    }
    // Stays 1 when Option skips the question, so the documents close.
    std::int32_t close = 1;
    if (!inOptionHeld) {
        const std::int16_t button =
            DoWarningConfirmByID(kTable, all ? kAskAll : kAskSelected, 0, nullptr, "Close", kAlertDefaultText, "Keep");
        // Button 1 (Close) gives 1 and button 3 (Keep) gives 0; with another answer the list stays
        // as it is.
        if (button != 1 && button != 3)
            return;
        close = button == 1 ? 1 : 0;
    }
    inModel->DoCommand(all ? kBPCmdClearTable : kBPCmdRemoveSelected, &close);
}

} // namespace BatchItemRemoval
