/*
 * Keeps the look and the waveform link that the rulers share, and offers the painting steps their
 * Draw methods build on. The colour, style and link setters store a value and request a repaint;
 * FillBackground, SetupLabelFont and InkColor read the stored values while painting.
 */
#include "CXRulerView.h"

#include <memory>

#include <QPainter>

#include "CAppTextTraits.h"
#include "CGraphicUtilities.h"
#include "CXWaveformGUI.h"
#include "ParamBag.h"

CXRulerView::CXRulerView(QWidget* inParent)
    : CXView(inParent)
{
}

CXRulerView::~CXRulerView() = default;

OSStatus CXRulerView::SetGraphics(const std::string& inName, std::int32_t inKind)
{
    mImage = QImage();
    if (inName.empty())
        return 0;
    const OSStatus status = LoadCGImageFromMainBundle(inName, mImage, inKind);
    if (status != 0)
        mImage = QImage();
    update();
    return status;
}

OSStatus CXRulerView::Initialize(const ParamBag& inParams)
{
    if (const OSStatus status = CXView::Initialize(inParams); status != 0)
        return status;
    const auto name = inParams.GetPStr(TypeCode("C001"));
    const auto kind = inParams.GetLong(TypeCode("C003"));
    // The image needs both its name and its kind; with either one absent from the bag, SetGraphics
    // is not called.
    if (name && kind)
        SetGraphics(*name, *kind); // a missing image leaves the ruler without one
    if (const auto style = inParams.GetLong(TypeCode("C002")))
        SetTextTraitsID(*style);
    return 0;
}

OSStatus CXRulerView::Initialize(CXWaveformGUI* inView)
{
    mWaveform = inView;
    update();
    return 0;
}

void CXRulerView::SetBackgroundColor(const RGBColor& inColor, bool inRedraw)
{
    mBackground = inColor;
    if (inRedraw)
        update();
}

void CXRulerView::SetForegroundColor(const RGBColor& inColor, bool inRedraw)
{
    mForeground = inColor;
    if (inRedraw)
        update();
}

void CXRulerView::SetTextTraitsID(std::int32_t inStyleID)
{
    if (inStyleID == mTextStyleID)
        return;
    mTextStyleID = inStyleID;
    update();
}

// One component at or below the limit is enough to count as dark, so pure red (65535, 0, 0) gets
// light ink. The default background, 43095, 57630, 56610, lies wholly above 0x76FF (30463) and
// gets the dark ink.
QColor CXRulerView::InkColor() const
{
    constexpr std::uint16_t kDarkLimit = 0x76FF;
    const bool dark = mBackground.red <= kDarkLimit || mBackground.green <= kDarkLimit || mBackground.blue <= kDarkLimit;
    const std::uint16_t level = dark ? 0xBB00 : 0x1000;
    return CXWaveformGUI::ToQColor(RGBColor{level, level, level});
}

void CXRulerView::FillBackground(QPainter& ioPainter, const QRect& inRect) const
{
    ioPainter.fillRect(inRect, CXWaveformGUI::ToQColor(mBackground));
    if (!mImage.isNull())
        ioPainter.drawImage(inRect, mImage);
}

void CXRulerView::SetupLabelFont(QPainter& ioPainter) const
{
    std::unique_ptr<CAppTextTraits> style(CreateCAppTextTraitsByID(mTextStyleID));
    if (!style)
        style.reset(CreateCAppTextTraitsByID(kDefaultTextStyle));
    if (style)
        CGraphicUtilities::SetupCGContextToDrawText(style.get(), &ioPainter);
    // Set after the style, so the labels use the ink colour whatever pen the style setup leaves.
    ioPainter.setPen(InkColor());
}
