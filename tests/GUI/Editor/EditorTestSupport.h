#pragma once
// Support of the editor window tests: placeholders made in code (a widget
// with its "controlID"), a view that records what a model tells it, and the
// editing fixtures (a sample opened on a generated file).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "../../Editing/EditingTestSupport.h"
#include "CManagerGUI.h"

namespace edgui {

// A placeholder of kind inKind and ID inID below inParent.
inline QWidget* AddPlaceholder(QWidget* inParent, const char* inKind, std::int32_t inID, QRect inFrame = {0, 0, 40, 20})
{
    auto* placeholder = new QWidget(inParent);
    placeholder->setGeometry(inFrame);
    placeholder->setProperty("controlID", QString("%1:%2").arg(inKind).arg(inID));
    return placeholder;
}

// Every message a model told this view, with the 32-bit value it pointed to.
class RecordingView : public CManagerGUI {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> mHeard;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        mHeard.emplace_back(inMessage, inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0);
    }
    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> codes;
        for (const auto& heard : mHeard)
            codes.push_back(heard.first);
        return codes;
    }
};

} // namespace edgui
