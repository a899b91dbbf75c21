/*
 * Keeps the zoom and colours of a waveform view and turns zoom requests into a new
 * frames-per-pixel value and a scroll position. The horizontal zooms go through
 * SetAudioFramesPerPix, which may round the request, and scroll afterwards, because the image x of
 * a frame depends on the zoom really stored. Until a zoom is set, mFramesPerPixel is 0 and both
 * conversions answer 0. Colours start as copies of class-wide defaults, so changed defaults reach
 * an existing view when RefreshWaveformColors copies them again.
 */
#include "CXWaveformGUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QColor>

#include "CAppError.h"
#include "StatusCodes.h"

// Entries are picked by ColorIndex, so their order must stay that of the enum.
RGBColor CXWaveformGUI::sDefaults[kColorCount] = {
    {0x5959, 0x9A9A, 0x9999}, // waveform
    {0x4747, 0x4747, 0x4747}, // selection
    {0x3131, 0x3131, 0x3131}, // back plane
    {0x9999, 0x9999, 0x9999}, // selection background
    {0x7070, 0x7070, 0x7070}, // X axis and lane separator
    {0x3131, 0x3131, 0x3131}, // no wave
};

CXWaveformGUI::CXWaveformGUI(QWidget* inParent)
    : CXScrollableView(inParent)
{
    CopyDefaultColors();
}

// Each view holds its own copies, so setting a colour on one view leaves the defaults and the
// other views alone.
void CXWaveformGUI::CopyDefaultColors()
{
    mWaveformColor = sDefaults[kWaveform];
    mSelectionColor = sDefaults[kSelection];
    mBackPlaneColor = sDefaults[kBackPlane];
    mSelectionBackColor = sDefaults[kSelectionBack];
    mXAxeColor = sDefaults[kXAxe];
    mNoWaveColor = sDefaults[kNoWave];
}

CXWaveformGUI::~CXWaveformGUI() = default;

// For example 200 gives (200 / 128 + 1) * 128 = 256, 256 itself moves up to 384, 128 stays and 7
// becomes 8. Values of 1 or less come back unchanged.
std::int32_t CXWaveformGUI::RoundFramesPerPixel(std::int32_t inFramesPerPixel)
{
    constexpr std::int64_t kStep = 128;
    const std::int64_t f = inFramesPerPixel;
    if (f > kStep) {
        const std::int64_t rounded = (f / kStep + 1) * kStep;
        // The 64-bit sum can pass the 32-bit range near the top, so it is capped at the largest
        // multiple of 128 that fits, 2147483520.
        return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, std::numeric_limits<std::int32_t>::max() / kStep * kStep));
    }
    if (f > 1 && (f % 2) != 0)
        return static_cast<std::int32_t>(f + 1);
    return inFramesPerPixel;
}

OSStatus CXWaveformGUI::SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool)
{
    if (inFramesPerPixel <= 0)
        return kStatusBadArgument;
    // This compares the request before rounding. Asking for a stored 256 therefore keeps 256,
    // where rounding it again would give 384.
    if (inFramesPerPixel == mFramesPerPixel)
        return 0;
    mFramesPerPixel = RoundFramesPerPixel(inFramesPerPixel);
    update();
    return 0;
}

double CXWaveformGUI::SampleFrameToImage(double inFrame) const
{
    // Guards the division while no zoom has been set.
    return mFramesPerPixel > 0 ? inFrame / static_cast<double>(mFramesPerPixel) : 0.0;
}

double CXWaveformGUI::ImageToSampleFrame(double inImageX) const
{
    return inImageX > 0.0 ? inImageX * static_cast<double>(mFramesPerPixel) : 0.0;
}

std::uint32_t CXWaveformGUI::GetVisibleCentreFrame() const
{
    const double centre = static_cast<double>(GetOriginX()) + GetWidth() * 0.5;
    const double frame = ImageToSampleFrame(centre);
    // Converting a double outside the 32-bit unsigned range is undefined in C++, so the frame is
    // clamped first.
    return static_cast<std::uint32_t>(std::clamp(frame, 0.0, 4294967295.0));
}

void CXWaveformGUI::ScrollImageXToCentre(double inImageX, bool inRedraw)
{
    // With a width of 801 and an image x of 1000 the left edge becomes 1000 - 400 = 600. Near the
    // start it would be negative and is held at 0, which leaves the frame left of the centre.
    const double left = inImageX - std::floor(GetWidth() * 0.5);
    ScrollTo(static_cast<std::int64_t>(std::max(0.0, std::floor(left))), GetOriginY(), inRedraw);
}

OSStatus CXWaveformGUI::DoHZoomIn(std::uint32_t inFactor)
{
    return DoHZoomIn(inFactor, GetVisibleCentreFrame());
}

OSStatus CXWaveformGUI::DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame)
{
    if (inFactor == 0) {
        DoErrorDebug("CXWaveformGUI::DoHZoomIn FAILED", kStatusGeneralFailure);
        return kStatusAssertion;
    }
    // At 384 frames per pixel a factor of 2 asks for 192, which is stored as 256. A factor larger
    // than the zoom would divide to 0, hence the minimum of 1.
    const auto next = static_cast<std::int32_t>(
        std::max<std::int64_t>(1, static_cast<std::int64_t>(mFramesPerPixel) / static_cast<std::int64_t>(inFactor)));
    if (const OSStatus status = SetAudioFramesPerPix(next, true); status != 0) {
        DoErrorDebug("CXWaveformGUI::DoHZoomIn FAILED", kStatusGeneralFailure);
        return status;
    }
    ScrollImageXToCentre(std::floor(SampleFrameToImage(inFrame)), true);
    return 0;
}

OSStatus CXWaveformGUI::DoHZoomOut(std::uint32_t inFactor)
{
    if (inFactor == 0) {
        DoErrorDebug("CXWaveformGUI::DoHZoomOut FAILED", kStatusGeneralFailure);
        return kStatusAssertion;
    }
    // The whole image already fits the view, so there is nothing to zoom out to and the call still
    // succeeds.
    if (GetImageWidth() <= static_cast<std::int64_t>(width()))
        return 0;
    // Must be read before the zoom changes. At 2 frames per pixel an origin of 500 is frame 1000;
    // after zooming out to 4 the view scrolls to 250.
    const double leftFrame = std::floor(ImageToSampleFrame(static_cast<double>(GetOriginX())));
    const std::int64_t next = std::min<std::int64_t>(static_cast<std::int64_t>(mFramesPerPixel) * inFactor,
                                                      std::numeric_limits<std::int32_t>::max());
    if (const OSStatus status = SetAudioFramesPerPix(static_cast<std::int32_t>(next), true); status != 0) {
        DoErrorDebug("CXWaveformGUI::DoHZoomOut FAILED", kStatusGeneralFailure);
        return status;
    }
    ScrollTo(static_cast<std::int64_t>(SampleFrameToImage(leftFrame)), std::int64_t{0}, true);
    return 0;
}

OSStatus CXWaveformGUI::DoHFullZoomIn(std::uint32_t inFrame)
{
    // Dividing the zoom by itself gives 1 frame per pixel. The minimum of 1 keeps the factor from
    // being 0, which DoHZoomIn refuses.
    DoHZoomIn(static_cast<std::uint32_t>(std::max(mFramesPerPixel, 1)), inFrame);
    return 0;
}

OSStatus CXWaveformGUI::DoZoomFromTo(std::uint32_t inFirst, std::uint32_t inEnd)
{
    // An empty range is refused too, so the length below is at least 1.
    if (inEnd <= inFirst) {
        DoErrorDebug("CXWaveformGUI::DoZoomFromTo FAILED", kStatusGeneralFailure);
        return kStatusAssertion;
    }
    const std::int64_t viewWidth = width();
    if (viewWidth <= 0)
        return 0;
    const std::int64_t length = static_cast<std::int64_t>(inEnd) - inFirst;
    // Rounds up so that the range fits: 10000 frames in 800 pixels ask for 13, which is stored as
    // 14.
    const std::int64_t wanted = std::min<std::int64_t>((length + viewWidth - 1) / viewWidth,
                                                       std::numeric_limits<std::int32_t>::max());
    std::int64_t x = 0;
    if (SetAudioFramesPerPix(static_cast<std::int32_t>(wanted), false) == 0) {
        // Uses the stored zoom, not the wanted one: 10000 / 14 is 714 pixels, leaving a margin of
        // 43 on each side. If the range starts at frame 1400, image x 100, the view scrolls to 57.
        const std::int64_t margin = (viewWidth - length / mFramesPerPixel) / 2;
        const auto first = static_cast<std::int64_t>(SampleFrameToImage(inFirst));
        x = first >= margin ? first - margin : 0;
    }
    ScrollTo(x, std::int64_t{0}, true);
    return 0;
}

OSStatus CXWaveformGUI::DoVZoomIn(std::uint32_t inFactor)
{
    if (inFactor != 0)
        mVZoomFactor *= static_cast<float>(inFactor);
    update();
    return 0;
}

OSStatus CXWaveformGUI::DoVZoomOut(std::uint32_t inFactor)
{
    // A factor of 0 would divide by zero, so it leaves the zoom alone.
    if (inFactor != 0)
        mVZoomFactor /= static_cast<float>(inFactor);
    update();
    return 0;
}

OSStatus CXWaveformGUI::DoSetVZoomTo(float inFactor)
{
    // Written as a negation so that NaN, which fails every comparison, is refused along with 0 and
    // negative values.
    if (!(inFactor > 0.0f)) {
        DoErrorDebug("Illegal Parameter into CXAudioSampleWaveformGUI::DoSetVZoomTo", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mVZoomFactor = inFactor;
    update();
    return 0;
}

OSStatus CXWaveformGUI::DoHVFullZoomOut()
{
    // The vertical zoom is reset only once the horizontal step has succeeded.
    if (const OSStatus status = DoHFullZoomOut(); status != 0)
        return status;
    return DoVFullZoomOut();
}

void CXWaveformGUI::ScrollToByAudioFrame(double inFrame, bool inRedraw)
{
    const auto x = mFramesPerPixel > 0 ? static_cast<std::int64_t>(SampleFrameToImage(inFrame)) : 0;
    ScrollTo(x, std::int64_t{0}, inRedraw);
}

namespace {
// The setters pass their own private field by reference, so this helper needs no access to the
// class.
void StoreColor(CXWaveformGUI& ioView, RGBColor& outField, const RGBColor& inColor, bool inRedraw)
{
    outField = inColor;
    if (inRedraw)
        ioView.update();
}
} // namespace

void CXWaveformGUI::SetWaveformColor(const RGBColor& inColor, bool inRedraw)
{
    StoreColor(*this, mWaveformColor, inColor, inRedraw);
}
void CXWaveformGUI::SetBackPlaneColor(const RGBColor& inColor, bool inRedraw)
{
    StoreColor(*this, mBackPlaneColor, inColor, inRedraw);
}
void CXWaveformGUI::SetXAxeColor(const RGBColor& inColor, bool inRedraw)
{
    StoreColor(*this, mXAxeColor, inColor, inRedraw);
}
void CXWaveformGUI::SetSelectionColor(const RGBColor& inColor, bool inRedraw)
{
    StoreColor(*this, mSelectionColor, inColor, inRedraw);
}
void CXWaveformGUI::SetSelectionBackColor(const RGBColor& inColor, bool inRedraw)
{
    StoreColor(*this, mSelectionBackColor, inColor, inRedraw);
}

OSStatus CXWaveformGUI::RefreshWaveformColors()
{
    CopyDefaultColors();
    update();
    return 0;
}

QColor CXWaveformGUI::ToQColor(const RGBColor& inColor)
{
    // Maps the 16-bit channels to 0 to 1, so 0x9999 (39321) becomes 0.6. The result is fully
    // opaque.
    return QColor::fromRgbF(inColor.red / 65535.0f, inColor.green / 65535.0f, inColor.blue / 65535.0f, 1.0f);
}
