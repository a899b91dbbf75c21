#pragma once
// What the application does for the batch processor: it makes the batch
// document at start-up with an opener that opens files in editor documents
// through the document manager, and takes the commands that add items: 1655
// (the file dialog), 1656 (an editor document's file or range) and 1663 (a
// file at a position, from drops on the batch table).

#include <cstdint>
#include <functional>
#include <string>

#include "MacTypes.h"

class CAudioSelection;
class CBatchProcessorDoc;
class QWidget;

constexpr std::int32_t kAppCmdAddFilesToBatch = 1655;
constexpr std::int32_t kAppCmdAddFileToBatchAt = 1663;

// The record of command 1663.
struct BatchAddFileRequest {
    std::int32_t position = -1;
    std::string path;
    const CAudioSelection* selection = nullptr;
    void* item = nullptr; // out
};

namespace BatchAppLink {

// Opens a file in an editor document (the document manager's open).
using OpenInEditor = std::function<OSStatus(const std::string& inPath)>;

// The batch document, initialised; null when it could not be made.
CBatchProcessorDoc* Make(OpenInEditor inOpen);
// The batch window, made on first demand.
QWidget* Window(CBatchProcessorDoc* inDoc);
// Takes commands 1655, 1656 and 1663 (true); nothing without a document.
bool Obey(CBatchProcessorDoc* inDoc, std::int32_t inCommand, void* ioParam);

} // namespace BatchAppLink
