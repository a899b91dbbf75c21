#pragma once
// The question of a batch run that meets an existing output file: replace
// it, or keep it and write the new file under a new name (preselected). It
// runs application-modal through the modal runner.

#include <cstdint>
#include <string>

#include "CXDialogWindow.h"
#include "MacTypes.h"

class QRadioButton;

class CXBPReplaceFileDLG : public CXDialogWindow {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";
    static constexpr std::int32_t kReplace = 0;
    static constexpr std::int32_t kNewName = 1;
    static constexpr std::int32_t kCancelled = 3;

    // Asks; ioCode holds the choice to preselect (0 or 1) and receives the
    // answer (0, 1 or 3).
    static OSStatus ExecuteDialog(std::int32_t* ioCode, const std::string& inName);
    // The run's question: 0 with the answer, or -128.
    static OSStatus AskForBatch(void* inContext, const std::string& inName, std::int32_t* outAnswer);

    CXBPReplaceFileDLG(std::int32_t inCode, const std::string& inName);
    QRadioButton* GetChoice(std::int32_t inCode) const;
    bool HandleCommand(std::int32_t inCommand) override;
};
