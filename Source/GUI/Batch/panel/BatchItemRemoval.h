#pragma once
// Removing items from the batch list, as the remove and clear buttons and the
// Delete keys ask for it. Without anything to remove the user is told so on a
// sheet of the batch window (an alert when there is no window); with Option
// held the items go at once and their editor documents are closed; otherwise
// a caution alert asks whether the documents close too ("Close"), stay loaded
// ("Keep"), or nothing is removed (Cancel). Main thread only.

class CBatchProcessor;
class QWidget;

namespace BatchItemRemoval {

enum class Target { kSelected, kAll };

// The missing-item message for an empty list, or none (clearing an empty list
// then does nothing silently).
void Remove(CBatchProcessor* inModel, Target inTarget, bool inOptionHeld, QWidget* inWindow,
            bool inSayWhenEmpty);

} // namespace BatchItemRemoval
