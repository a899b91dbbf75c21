/*
 * Binds a ruler head to its marker and paints it. Initialize sets colour, image, help text and
 * visibility and then starts listening, so that ListenToMessageFromController can renew the help
 * text; Draw works only from what was stored.
 */
#include "CXMarkerHeadPane.h"

#include <string_view>

#include <QPainter>

#include "CAudioMarker.h"
#include "CMarkerLook.h"
#include "CXView.h"
#include "DeveloperLog.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// The name is a Pascal string: the first byte holds the length and the text follows, so the bytes
// 3, A, B, C give "ABC".
std::string NameOf(const CAudioMarker* inMarker)
{
    ConstStringPtr name = inMarker != nullptr ? inMarker->GetMarkerName() : nullptr;
    if (name == nullptr)
        return {};
    return MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
}

} // namespace

OSStatus CXMarkerHeadPane::Initialize(CAudioMarker* inMarker, std::int32_t inAlignment)
{
    CXMarkerItem::Initialize(inMarker, inAlignment);
    // Cleared first, so a head bound again never keeps the image of its former marker when the new
    // type is unknown or loading fails.
    mImage = QImage();
    if (inMarker == nullptr) {
        SetColor(QColor(0, 0, 0));
        SetVisible(false);
        return kStatusNoErr;
    }
    const std::uint32_t type = inMarker->GetMarkerType();
    if (CMarkerLook::Known(type)) {
        SetColor(CMarkerLook::HeadColor(type));
        const OSStatus loaded = CXView::LoadCGImageFromMainBundle(CMarkerLook::HeadImageName(type), mImage, 1);
        if (loaded != kStatusNoErr)
            return loaded;
    } else {
        Log_Message(1, "Warning: Marker type mismatch in CMarkerPane::SetAudioMarker() (2396)");
    }
    mHelpText = NameOf(inMarker);
    SetVisible(inMarker->IsActive() != 0);
    inMarker->AddListener(this);
    return kStatusNoErr;
}

OSStatus CXMarkerHeadPane::ListenToMessageFromController(std::int32_t inMessage, void*)
{
    if (inMessage == kMsgMarkerChanged && GetAudioMarkerRef() != nullptr)
        mHelpText = NameOf(GetAudioMarkerRef());
    return kStatusNoErr;
}

void CXMarkerHeadPane::Draw(QPainter& ioPainter, int inHeight) const
{
    if (!IsVisible())
        return;
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    ioPainter.setPen(QPen(GetColor(), 0));
    const int lineX = static_cast<int>(GetLineX());
    // The last row is inHeight - 1: at a height of 20 the line covers rows 15 to 19, and at 15 or
    // less there is none.
    if (inHeight > kLineTop)
        ioPainter.drawLine(lineX, kLineTop, lineX, inHeight - 1);
    if (!mImage.isNull())
        ioPainter.drawImage(QRect(static_cast<int>(GetXPosition()), kImageTop, GetWidth(), kImageBottom - kImageTop),
                            mImage);
    ioPainter.restore();
}
