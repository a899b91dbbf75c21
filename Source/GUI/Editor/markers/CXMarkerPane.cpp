/*
 * Gives a marker line the colour and visibility of its marker and paints it as one vertical
 * stroke.
 */
#include "CXMarkerPane.h"

#include <QPainter>

#include "CAudioMarker.h"
#include "CMarkerLook.h"
#include "DeveloperLog.h"
#include "StatusCodes.h"

OSStatus CXMarkerPane::Initialize(CAudioMarker* inMarker, std::int32_t inAlignment)
{
    // The base is told first, so a null marker reaches it too before the early return.
    CXMarkerItem::Initialize(inMarker, inAlignment);
    if (inMarker == nullptr)
        return kStatusNoErr;
    const std::uint32_t type = inMarker->GetMarkerType();
    if (!CMarkerLook::Known(type))
        Log_Message(1, "Warning: marker type %u has no line colour (2396)", static_cast<unsigned>(type));
    SetColor(CMarkerLook::LineColor(type));
    SetVisible(inMarker->IsActive() != 0);
    return kStatusNoErr;
}

void CXMarkerPane::Draw(QPainter& ioPainter, int inHeight) const
{
    if (!IsVisible())
        return;
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is Qt's cosmetic pen: one pixel under every painter scale.
    ioPainter.setPen(QPen(GetColor(), 0));
    const int x = static_cast<int>(GetLineX());
    ioPainter.drawLine(x, 0, x, inHeight - 1);
    ioPainter.restore();
}
