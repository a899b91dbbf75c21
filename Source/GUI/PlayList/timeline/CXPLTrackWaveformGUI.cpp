/*
 * Draws one region of the PlayList as a lane, with its waveform, envelope curve and stage handles,
 * and turns mouse input on the lane into broadcast messages. Initialize takes the region and fits
 * the zoom to the width, so SetFrame should have set the geometry by then. Painting goes from
 * DrawWaveform to DrawColumns in chunks, then to the envelope and its handles. HitTest and StageAt
 * say what lies under the mouse; a click arms a drag that DragBy and EndDrag carry on. Edits
 * aren't made here: they leave as messages with the region's ID, and values are read back from the
 * region. Horizontal positions are 64-bit image coordinates, vertical ones are the view's own.
 */
#include "CXPLTrackWaveformGUI.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>

#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "COverviewBuffer.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "CXWaveformGUI.h"
#include "PlayListLaneMessages.h"
#include "StatusCodes.h"

using namespace pllane;

CXPLTrackWaveformGUI::CXPLTrackWaveformGUI() = default;

// Gives back the reference that Initialize took on the region.
CXPLTrackWaveformGUI::~CXPLTrackWaveformGUI()
{
    if (mRegion != nullptr)
        mRegion->Release(nullptr);
}

// Can be called again with another region. A null region is refused and the old one stays, but its
// overview buffer is already gone, so DrawWaveform then paints no waveform.
OSStatus CXPLTrackWaveformGUI::Initialize(CPlayListRegion* inRegion)
{
    mOverview.reset();
    if (inRegion == nullptr) {
        DoErrorDebug("ERROR into CXPLTrackWaveformGUI::Initialize()", kStatusNilPointer);
        return kStatusNilPointer;
    }
    // The new reference is taken before the old one is released, so that initializing again with
    // the same region can't drop its last reference in between.
    inRegion->AddRef(nullptr);
    if (mRegion != nullptr)
        mRegion->Release(nullptr);
    mRegion = inRegion;
    GetPlayListRegionID(false);
    auto buffer = std::make_unique<COverviewBuffer>();
    const std::uint16_t channels = mRegion->GetNumOfChannels();
    // A region without channels counts as a failure too, even when the buffer reports success. The
    // region stays set in that case, while mOverview stays empty.
    if (const OSStatus status = buffer->Initialize(channels, kOverviewLength, 0, 0); status != 0 || channels == 0) {
        DoErrorDebug("Error: cannot initializing overwiew buffer in CXPLTrackWaveformGUI::SetManagerSelf()",
                     kStatusGeneralFailure);
        return status != 0 ? status : kStatusGeneralFailure;
    }
    mOverview = std::move(buffer);
    // Shows the whole file across the lane's width. With a width of 0 the fit gives 0, which is
    // raised to 1 because SetAudioFramesPerPix refuses anything below that.
    SetAudioFramesPerPix(std::max(FitFramesPerPixel(mRegion->GetFileFrames(), static_cast<double>(mWidth)), 1), false);
    return 0;
}

// Reads the ID from the region again unless the kept one is asked for. The messages pass false, so
// they carry the region's ID of the moment; without a region the last kept ID is returned.
std::int32_t CXPLTrackWaveformGUI::GetPlayListRegionID(bool inUseKept)
{
    if (!inUseKept && mRegion != nullptr)
        mRegionID = mRegion->GetItemID();
    return mRegionID;
}

// Finds a zoom at which inFrames fit into inWidth pixels, rounding up so that the end isn't cut
// off. For 1000000 frames in 800 pixels the division gives 1250, which goes up to 1280, the next
// multiple of 128. A width of 0 or less gives 0, meaning no fit.
std::int32_t CXPLTrackWaveformGUI::FitFramesPerPixel(std::uint64_t inFrames, double inWidth)
{
    if (inWidth <= 0.0)
        return 0;
    const auto width = static_cast<std::uint64_t>(inWidth);
    // A remainder adds a frame per pixel: 1001 frames in 100 pixels give 10.01 + 1, cut to 11.
    std::uint64_t f = width > 0 && inFrames % width == 0
                          ? inFrames / width
                          : static_cast<std::uint64_t>(static_cast<double>(inFrames) / inWidth + 1.0);
    if (f > 128)
        f = (f / 128 + 1) * 128;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(f, 0x7FFFFF80));
}

// Rounds the zoom up to a step the lane uses: 1, an even number up to 128, or a multiple of 128.
// So 5 becomes 6 and 129 becomes 256. Zero and negative values are refused and the old zoom stays.
OSStatus CXPLTrackWaveformGUI::SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool)
{
    if (inFramesPerPixel <= 0)
        return kStatusBadArgument;
    std::int64_t n = inFramesPerPixel;
    if (n > 128) {
        if (n % 128 != 0)
            n = (n / 128 + 1) * 128;
    } else if (n > 1 && n % 2 != 0) {
        ++n;
    }
    // 0x7FFFFF80 is the largest multiple of 128 that fits in 32 signed bits, so the limit keeps
    // the rounding intact.
    mFramesPerPixel = static_cast<std::int32_t>(std::min<std::int64_t>(n, 0x7FFFFF80));
    return 0;
}

// Negative sizes become 0, which DrawWaveform treats as nothing to draw. The zoom isn't fitted
// again here.
void CXPLTrackWaveformGUI::SetFrame(std::int64_t inImageX, int inTop, std::int64_t inWidth, int inHeight)
{
    mImageX = inImageX;
    mTop = inTop;
    mWidth = std::max<std::int64_t>(inWidth, 0);
    mHeight = std::max(inHeight, 0);
}

// The flag also governs the handles: while the curve is hidden, GetStagePoint and StageAt find
// none. Nothing is repainted from here.
OSStatus CXPLTrackWaveformGUI::ShowHideEnvCurve(bool inShow)
{
    mEnvelopeShown = inShow;
    return 0;
}

// The first channel's half of the lane. With a top of 0 and a height of 100 it covers rows 0 to 49
// and LowerBand covers 50 to 100.
CXPLTrackWaveformGUI::Band CXPLTrackWaveformGUI::UpperBand() const
{
    return Band{mTop, static_cast<int>(std::trunc(mTop + mHeight * 0.5 - 1.0))};
}

CXPLTrackWaveformGUI::Band CXPLTrackWaveformGUI::LowerBand() const
{
    return Band{static_cast<int>(std::trunc(mTop + mHeight * 0.5)), mTop + mHeight};
}

// ---- Drawing ------------------------------------------------------------------------------------

void CXPLTrackWaveformGUI::DrawWaveform(QPainter& ioPainter, const QRect& inUpdate, std::int64_t inOriginX,
                                        const RGBColor& inWaveform, const RGBColor& inXAxe)
{
    if (mRegion == nullptr || mWidth <= 0)
        return;
    // The intersection of the lane and the update, horizontally in 64 bits.
    const std::int64_t laneLeft = mImageX - inOriginX;
    const std::int64_t laneRight = laneLeft + mWidth;
    const std::int64_t left = std::max<std::int64_t>(laneLeft, inUpdate.left());
    // QRect::right() is the last column inside the rectangle, so the exclusive edge is worked out
    // from left and width.
    const std::int64_t right = std::min<std::int64_t>(laneRight, static_cast<std::int64_t>(inUpdate.left()) + inUpdate.width());
    const int top = std::max(mTop, inUpdate.top());
    const int bottom = std::min(mTop + mHeight, inUpdate.bottom());
    // Columns run up to but not including right, while bottom is itself a row to paint; hence >=
    // for one and > for the other.
    if (left >= right || top > bottom)
        return;
    const bool selected = mRegion->IsItemSelected();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    ioPainter.fillRect(QRect(static_cast<int>(left), top, static_cast<int>(right - left), bottom - top + 1),
                       CXWaveformGUI::ToQColor(selected ? kSelectionBackColor : kBackPlaneColor));
    const std::int64_t fpp = std::max(mFramesPerPixel, 1);
    // The file frame of the first column to paint. With the lane starting 300 pixels left of the
    // update, 128 frames a pixel and an item start of 1000, it is 300 * 128 + 1000 = 39400.
    const std::int64_t from = (left - laneLeft) * fpp + mRegion->GetItemStart();
    ioPainter.save();
    // One pixel wider on both sides than the painted part, since the lines at one frame per pixel
    // start a column before the first and may end a column after the last.
    ioPainter.setClipRect(QRect(static_cast<int>(left) - 1, top, static_cast<int>(right - left) + 2, bottom - top + 1));
    if (mOverview != nullptr) {
        // One fetch covers at most the buffer's length, two values kept
        // for the neighbours fetched beside a chunk's columns.
        const std::int64_t chunk = kOverviewLength - 2;
        for (std::int64_t x = left; x < right; x += chunk) {
            const std::int64_t end = std::min(right, x + chunk);
            DrawColumns(ioPainter, static_cast<int>(x), static_cast<int>(end), from + (x - left) * fpp,
                        selected ? kSelectionColor : inWaveform, inXAxe);
        }
    }
    // Drawn after the columns so that the curve and its handles lie on top of the waveform.
    if (mEnvelopeShown) {
        DrawEnvelope(ioPainter, static_cast<int>(left), static_cast<int>(right), from);
        DrawStages(ioPainter, inOriginX);
    }
    ioPainter.restore();
}

// Draws the columns from inLeft up to inRight, starting at file frame inFrom. It widens the fetch
// by neighbouring values where it can, draws the axes, then either joins single samples with lines
// or draws one bar per column from the minimum to the maximum.
void CXPLTrackWaveformGUI::DrawColumns(QPainter& ioPainter, int inLeft, int inRight, std::int64_t inFrom,
                                       const RGBColor& inColor, const RGBColor& inXAxe)
{
    const std::int32_t fpp = std::max(mFramesPerPixel, 1);
    const std::uint16_t channels = mRegion->GetNumOfChannels();
    // Lanes have one or two bands, so other channel counts aren't drawn. The start must fit in 32
    // bits because SetFrom is given a 32-bit frame.
    if (channels < 1 || channels > 2 || inFrom < 0 || inFrom > 0xFFFFFFFFLL)
        return;
    const std::int64_t fileFrames = mRegion->GetFileFrames();
    std::int64_t first = inFrom;
    std::int64_t count = inRight - inLeft;
    std::uint32_t index = 0;
    // At one frame per pixel a sample is fetched before and after the columns where the file has
    // them. For 100 columns from frame 500 the fetch starts at 499 with 102 values, and index 1 is
    // the value of the first column.
    if (fpp == 1) {
        if (first > 0) {
            --first;
            ++count;
            index = 1;
        }
        if (first + count < fileFrames)
            ++count;
        // Past the end of the file this leaves no values or a negative count, which the check
        // below turns away before anything is cast to unsigned.
        count = std::min(count, fileFrames - first);
    } else if (first - fpp >= static_cast<std::int64_t>(mRegion->GetItemStart())) {
        // The column before the first, inside the region: the first bar is
        // joined to it.
        first -= fpp;
        ++count;
        index = 1;
    }
    if (count <= 0 || count > static_cast<std::int64_t>(mOverview->GetBufferLength()))
        return;
    // The buffer carries the zoom and the start frame into GetOverviews, so both must be set
    // before the fetch.
    mOverview->SetFramesPerPixel(fpp);
    mOverview->SetFrom(static_cast<std::uint32_t>(first));
    const bool fetched = mRegion->GetOverviews(mOverview.get(), static_cast<std::uint32_t>(count)) == 0;
    std::int16_t** arrays = mOverview->GetBufferArray();
    // The zero lines (and the line between the channels) first: the columns
    // are drawn over them.
    std::vector<Band> bands;
    if (channels == 1)
        bands.push_back(Band{mTop, mTop + mHeight});
    else
        bands = {UpperBand(), LowerBand()};
    std::vector<QLine> axes;
    for (const Band& band : bands) {
        const int mid = static_cast<int>((band.top + band.bottom) * 0.5);
        axes.emplace_back(inLeft, mid, inRight - 1, mid);
    }
    // The line between the channels takes the row just below the upper band.
    if (channels == 2)
        axes.emplace_back(inLeft, bands[0].bottom + 1, inRight - 1, bands[0].bottom + 1);
    ioPainter.setPen(CXWaveformGUI::ToQColor(inXAxe));
    ioPainter.drawLines(axes.data(), static_cast<int>(axes.size()));
    // After a failed fetch the axes remain, but no values are read from the arrays.
    if (!fetched)
        return;
    const QColor colour = CXWaveformGUI::ToQColor(inColor);
    std::vector<QLine> lines;
    lines.reserve(static_cast<std::size_t>(inRight - inLeft + 2) * channels);
    const float vzoom = mVZoomFactor;
    const auto drawChannel = [&](int inChannel, Band inBand) {
        const double mid = (inBand.top + inBand.bottom) * 0.5;
        const double scale = (inBand.bottom - inBand.top) * 0.5 * vzoom;
        // Maps a sample to a row of the band. In a band from 0 to 49 the middle and the scale are
        // 24.5 at a vertical zoom of 1, so 32767 lands on row 0 and -32767 on row 49. A larger
        // zoom can overshoot, and the clamp keeps the trace out of the other channel.
        const auto y = [&](std::int16_t inValue) {
            const double v = std::trunc(mid - scale * inValue / 32767.0);
            return static_cast<int>(std::clamp(v, static_cast<double>(inBand.top), static_cast<double>(inBand.bottom)));
        };
        // The arrays alternate by channel, maxima first: the second channel uses arrays 2 and 3.
        const std::int16_t* maxima = arrays[2 * inChannel];
        const std::int16_t* minima = arrays[2 * inChannel + 1];
        std::uint32_t i = index;
        if (fpp == 1) {
            // Starts from the sample before the first column when it was fetched, otherwise from
            // the first sample itself, which gives a level first stroke.
            int prevY = y(maxima[index > 0 ? index - 1 : 0]);
            for (int x = inLeft; x < inRight && i < count; ++x, ++i) {
                const int cy = y(maxima[i]);
                lines.emplace_back(x - 1, prevY, x, cy);
                prevY = cy;
            }
            // A value left over after the loop is the sample following the last column; the line
            // to it lets the trace meet the next chunk or update.
            if (i < count)
                lines.emplace_back(inRight - 1, prevY, inRight, y(maxima[i]));
        } else {
            // The bars' ends fall on the screen's own rows: on a scaled
            // screen, finer than the view's.
            const int fine = CWaveformBars::RowsPerUnit(ioPainter);
            const auto fineY = [&](std::int16_t inValue) {
                // Works in fine rows, of which there are several to a unit on a scaled screen. The
                // upper limit takes in the whole last row: for a band bottom of 49 and 2 rows per
                // unit it is 50 * 2 - 1 = 99.
                const double v = std::floor((mid - scale * inValue / 32767.0) * fine);
                return static_cast<int>(std::clamp(v, static_cast<double>(inBand.top) * fine,
                                                   (inBand.bottom + 1.0) * fine - 1.0));
            };
            // A bar that misses the bar before it (a steep slope over few
            // frames a column) reaches to that bar's nearer end, so that the
            // trace stays joined; bars that overlap, as they do far out, stay
            // as they are. Silent columns lie on the zero line and leave it
            // showing, unless the bar before them misses it.
            const auto silent = [&](std::uint32_t inIndex) { return maxima[inIndex] == 0 && minima[inIndex] == 0; };
            int prevTop = 0;
            int prevBottom = 0;
            bool prevSilent = true;
            // Without a fetched neighbour the first bar stands alone, as there is nothing to reach
            // to.
            bool joined = index > 0;
            if (joined) {
                prevTop = fineY(maxima[index - 1]);
                prevBottom = fineY(minima[index - 1]);
                prevSilent = silent(index - 1);
            }
            mBars.Begin(inLeft, inRight - inLeft, fine);
            // No check against count is needed here: at these zooms count is the number of columns
            // plus index.
            for (int x = inLeft; x < inRight; ++x, ++i) {
                const int top = fineY(maxima[i]);
                const int bottom = fineY(minima[i]);
                // Rows grow downwards. After a bar from 10 to 20, one from 30 to 40 is drawn from
                // 20 to 40. Had the earlier bar reached 35, the two would overlap and the new one
                // would stay at 30 to 40.
                const int from = joined ? std::min(top, prevBottom) : top;
                const int to = joined ? std::max(bottom, prevTop) : bottom;
                const bool quiet = silent(i);
                if (!quiet || (!prevSilent && (from < top || to > bottom)))
                    mBars.Set(x - inLeft, from, to, colour.rgba());
                // Keeps the bar's own ends, not the extended ones, so that a join doesn't spread
                // to the following columns.
                prevTop = top;
                prevBottom = bottom;
                prevSilent = quiet;
                joined = true;
            }
            // The bars are drawn before the next channel calls Begin on the same mBars.
            mBars.Draw(ioPainter);
        }
    };
    for (std::size_t channel = 0; channel < bands.size(); ++channel)
        drawChannel(static_cast<int>(channel), bands[channel]);
    // Lines are collected at one frame per pixel; at other zooms the bars are already drawn and
    // the list is empty.
    if (!lines.empty()) {
        ioPainter.setPen(colour);
        ioPainter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

// Takes a frame of the file, not one counted from the region's start, and limits it to the 32 bits
// the region's call accepts.
float CXPLTrackWaveformGUI::EnvelopeAt(std::int64_t inFileFrame) const
{
    // The gains the region renders, so that what is drawn is what is heard.
    return mRegion->GetEnvelopeGainAt(static_cast<std::uint32_t>(std::clamp<std::int64_t>(inFileFrame, 0, UINT32_MAX)));
}

// Reads one gain per column and draws the same curve in the band of each channel. inFrom is a file
// frame, as in DrawColumns.
void CXPLTrackWaveformGUI::DrawEnvelope(QPainter& ioPainter, int inLeft, int inRight, std::int64_t inFrom)
{
    const std::int64_t fpp = mFramesPerPixel;
    const std::int64_t end = static_cast<std::int64_t>(mRegion->GetItemStart()) + mRegion->GetItemLength();
    if (fpp <= 0 || inRight <= inLeft || inFrom > end)
        return;
    // One point more than there are columns, so that the curve reaches the right edge.
    std::int64_t n = inRight - inLeft + 1;
    // Stops at the region's end: from frame 1000 to an end at 1500 with 128 frames a pixel, 500 /
    // 128 + 1 = 4 points remain, the last at frame 1384.
    if (inFrom + fpp * n > end)
        n = (end - inFrom) / fpp + 1;
    if (n <= 0)
        return;
    std::vector<float> gains(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k)
        gains[static_cast<std::size_t>(k)] = EnvelopeAt(std::min(inFrom + k * fpp, end));
    const auto drawBand = [&](Band inBand) {
        const double span = inBand.bottom - inBand.top;
        QPolygonF path;
        path.reserve(static_cast<int>(n));
        for (std::int64_t k = 0; k < n; ++k) {
            // A gain of 1 lies at three quarters of the band's height, which leaves room for
            // boosts; gains above about 1.33 stay at the top. GetStagePoint uses the same 0.75,
            // and the two must agree for the handles to sit on the curve.
            const double y = std::clamp(inBand.bottom - span * 0.75 * gains[static_cast<std::size_t>(k)],
                                        static_cast<double>(inBand.top), static_cast<double>(inBand.bottom));
            path << QPointF(inLeft + static_cast<double>(k), y);
        }
        ioPainter.drawPolyline(path);
    };
    ioPainter.setRenderHint(QPainter::Antialiasing, true);
    ioPainter.setPen(QPen(CXWaveformGUI::ToQColor(kEnvelopeColor), 1.0));
    // Mono regions use the upper band as well, just as GetStagePoint places their handles there.
    drawBand(UpperBand());
    if (mRegion->GetNumOfChannels() == 2)
        drawBand(LowerBand());
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
}

// Handles come from GetStagePoint in image coordinates, so the origin is subtracted horizontally.
// A handle without a position, such as the curve point of a fade of length 0, is skipped.
void CXPLTrackWaveformGUI::DrawStages(QPainter& ioPainter, std::int64_t inOriginX)
{
    const int halves = mRegion->GetNumOfChannels() == 2 ? 2 : 1;
    for (int half = 0; half < halves; ++half) {
        for (int stage = 0; stage < kStageCount; ++stage) {
            QPoint p;
            if (!GetStagePoint(stage, half, &p))
                continue;
            const QRect knob(static_cast<int>(p.x() - inOriginX) - kStageSize / 2, p.y() - kStageSize / 2, kStageSize,
                             kStageSize);
            ioPainter.fillRect(knob, QColor(0xC8, 0xC8, 0xC8));
            ioPainter.fillRect(knob.adjusted(2, 2, -2, -2), QColor(0x40, 0x40, 0x40));
        }
    }
}

// ---- Stage handles ------------------------------------------------------------------------------

bool CXPLTrackWaveformGUI::GetStagePoint(int inStage, int inHalf, QPoint* outPoint) const
{
    // When this returns false, outPoint is left as it was. The zoom is checked here because it is
    // the divisor below.
    if (!mEnvelopeShown || mRegion == nullptr || mFramesPerPixel <= 0 || inStage < 0 || inStage >= kStageCount)
        return false;
    if (inHalf == 1 && mRegion->GetNumOfChannels() != 2)
        return false;
    const Band band = inHalf == 0 ? UpperBand() : LowerBand();
    const double span = band.bottom - band.top;
    const double base = band.bottom;
    const double g = mRegion->GetPlayListItemGain() * 0.75f;
    const std::uint64_t p = static_cast<std::uint64_t>(mFramesPerPixel);
    const std::uint64_t length = mRegion->GetItemLength();
    const CPlayListRegion::Fade in = mRegion->GetItemFade(CPlayListRegion::kFadeIn);
    const CPlayListRegion::Fade out = mRegion->GetItemFade(CPlayListRegion::kFadeOut);
    const auto clampY = [&](double inY) {
        return static_cast<int>(std::clamp(std::trunc(inY), static_cast<double>(band.top), base));
    };
    // The row of the item's gain, shared by the handles that sit on the level part of the curve.
    const int levelY = clampY(base - g * span);
    std::int64_t x = 0;
    int y = levelY;
    switch (inStage) {
    case kFadeInPoint:
        if (in.length == 0)
            return false;
        // The curve point lies at a fraction of the fade: x 0.5 in a fade of 12800 frames is pixel
        // 50 at 128 frames a pixel.
        x = static_cast<std::int64_t>(in.x * static_cast<double>(in.length) / static_cast<double>(p));
        y = clampY(base - (g * in.y) * span);
        break;
    case kFadeInEnd:
        x = static_cast<std::int64_t>(in.length / p);
        break;
    case kGain: {
        // The gain handle sits midway between the fades: with length 10000 and fades of 2000 and
        // 4000 it is at 2000 + 4000 / 2 = 4000. Capping the sum at the length keeps the unsigned
        // subtraction from wrapping when the fades overlap.
        const std::uint64_t fades = std::min<std::uint64_t>(length, std::uint64_t{in.length} + out.length);
        x = static_cast<std::int64_t>((in.length + (length - fades) / 2) / p);
        break;
    }
    case kFadeOutStart:
        // A fade longer than the region is cut to its length, so the unsigned difference can't
        // wrap below 0.
        x = static_cast<std::int64_t>((length - std::min<std::uint64_t>(out.length, length)) / p);
        break;
    case kFadeOutPoint:
        if (out.length == 0)
            return false;
        // out.x counts from the fade's start: with length 10000, a fade of 4000 and x 0.25 the
        // point is at 10000 - 0.75 * 4000 = 7000. Its height falls as out.y grows, the reverse of
        // the fade-in.
        x = static_cast<std::int64_t>((static_cast<double>(length) - (1.0 - out.x) * out.length) / static_cast<double>(p));
        y = clampY(base - ((1.0 - out.y) * g) * span);
        break;
    default:
        return false;
    }
    // Within the region, whatever the fades claim.
    x = std::clamp<std::int64_t>(x, 0, mWidth);
    *outPoint = QPoint(static_cast<int>(std::clamp<std::int64_t>(mImageX + x, INT32_MIN, INT32_MAX)), y);
    return true;
}

// Returns the stage under an image x and a view y, or -1. The reach is a pixel more than half the
// handle's size. The half isn't reported, so a handle grabbed in either channel acts on the whole
// region.
int CXPLTrackWaveformGUI::StageAt(double inImageX, double inY) const
{
    if (!mEnvelopeShown || mRegion == nullptr)
        return -1;
    // The curve points lie above the others when they meet.
    static constexpr int kOrder[kStageCount] = {kFadeInPoint, kFadeOutPoint, kFadeInEnd, kFadeOutStart, kGain};
    for (int half = 0; half < 2; ++half) {
        for (const int stage : kOrder) {
            QPoint p;
            if (GetStagePoint(stage, half, &p) && std::fabs(inImageX - p.x()) <= kStageSize / 2 + 1 &&
                std::fabs(inY - p.y()) <= kStageSize / 2 + 1)
                return stage;
        }
    }
    return -1;
}

OSStatus CXPLTrackWaveformGUI::DoStageMessage(std::int32_t inMessage, const QPoint* inMovement)
{
    if (mRegion == nullptr)
        return kStatusNilPointer;
    RegionRecord region{GetPlayListRegionID(false)};
    // A message is a group plus a stage: the remainder by 500 is the stage, and what is left names
    // the group, such as press, release or double click.
    const int stage = inMessage % 500;
    if (inMessage >= kStageValue && inMessage < kStageValue + kStageCount) {
        if (inMovement == nullptr)
            return 0;
        const double dx = inMovement->x();
        const double dy = inMovement->y();
        const double p = mFramesPerPixel;
        // A held handle counts from its press; another movement from the
        // region's value of the moment.
        const bool held = mStageDrag.stage == stage;
        // The movements add up, and the new value is worked out from the one at the press. From a
        // length of 1000 at 128 frames a pixel, steps of 3 and 2 give 1384 and then 1640. A drag
        // taken below 0 therefore comes back in step with the mouse.
        if (held) {
            mStageDrag.movedX += dx;
            mStageDrag.movedY += dy;
        }
        const double x = held ? mStageDrag.movedX : dx;
        const double y = held ? mStageDrag.movedY : dy;
        const auto from = [&](double inNow) { return held ? mStageDrag.value : inNow; };
        switch (stage) {
        case kFadeInEnd: {
            const float v = static_cast<float>(x * p + from(mRegion->GetItemFadeLength(CPlayListRegion::kFadeIn)));
            // Limited before the cast, since converting a float beyond the 32-bit range is
            // undefined.
            LengthRecord r{region.id, std::max(0, static_cast<std::int32_t>(std::clamp(v, -2.0e9f, 2.0e9f)))};
            BroadcastMessage(kFadeInEndDragged, &r);
            break;
        }
        case kFadeInPoint: {
            // The curve points send the movement of this call alone, in pixels, and not the total
            // since the press.
            PointRecord r{static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), region.id, 0};
            BroadcastMessage(kFadeInPointDragged, &r);
            break;
        }
        case kGain: {
            // One unit of movement is 0.1 dB, so 60 units make 6 dB, about twice the gain. It
            // multiplies the starting gain, so a gain of 0 stays 0.
            const float gain = CNumericalUtilities::dBToAmp(static_cast<float>(y * 0.1)) *
                               static_cast<float>(from(mRegion->GetPlayListItemGain()));
            GainRecord r{std::max(0.0f, gain), region.id};
            BroadcastMessage(kGainDragged, &r);
            break;
        }
        case kFadeOutStart: {
            // Moving the start to the right shortens the fade: from 2000 frames, 5 pixels at 128
            // leave 1360.
            const double v = from(mRegion->GetItemFadeLength(CPlayListRegion::kFadeOut)) - x * p;
            LengthRecord r{region.id, static_cast<std::int32_t>(std::clamp(v, 0.0, 2.0e9))};
            BroadcastMessage(kFadeOutStartDragged, &r);
            break;
        }
        case kFadeOutPoint: {
            // Both directions are negated, the mirror image of the fade-in point.
            PointRecord r{static_cast<std::int32_t>(-dx), static_cast<std::int32_t>(-dy), region.id, 0};
            BroadcastMessage(kFadeOutPointDragged, &r);
            break;
        }
        default:
            break;
        }
        return 0;
    }
    static constexpr std::int32_t kPressed[kStageCount] = {kFadeInEndPressed, kFadeInPointPressed, kGainPressed,
                                                           kFadeOutStartPressed, kFadeOutPointPressed};
    static constexpr std::int32_t kReleased[kStageCount] = {kFadeInEndReleased, kFadeInPointReleased, kGainReleased,
                                                            kFadeOutStartReleased, kFadeOutPointReleased};
    static constexpr std::int32_t kDoubled[kStageCount] = {kFadeInEndDoubleClicked, kFadeInPointDoubleClicked,
                                                           kGainDoubleClicked, kFadeOutStartDoubleClicked,
                                                           kFadeOutPointDoubleClicked};
    const std::int32_t group = inMessage - stage;
    // A negative message leaves a negative remainder, which must not index the tables.
    if (stage < 0 || stage >= kStageCount)
        return 0;
    if (group == kStageFirst) {
        BroadcastMessage(kPressed[stage], &region);
        // Read after the press, which may have set the fade to manual.
        mStageDrag = StageDrag{stage, 0.0, 0.0, 0.0};
        // The curve points keep a value of 0, as their messages don't use it.
        if (stage == kFadeInEnd)
            mStageDrag.value = mRegion->GetItemFadeLength(CPlayListRegion::kFadeIn);
        else if (stage == kFadeOutStart)
            mStageDrag.value = mRegion->GetItemFadeLength(CPlayListRegion::kFadeOut);
        else if (stage == kGain)
            mStageDrag.value = mRegion->GetPlayListItemGain();
    } else if (group == kStageLast) {
        // The drag is cleared before the broadcast, so listeners react to a finished drag.
        mStageDrag = StageDrag{};
        BroadcastMessage(kReleased[stage], &region);
    } else if (group == kStageDouble) {
        BroadcastMessage(kDoubled[stage], &region);
    }
    return 0;
}

// ---- Mouse tools --------------------------------------------------------------------------------

std::int16_t CXPLTrackWaveformGUI::HitTest(double inImageX, double inY) const
{
    const double left = static_cast<double>(mImageX);
    const double right = left + static_cast<double>(mWidth);
    if (inImageX < left || inImageX > right || inY < mTop || inY > mTop + mHeight)
        return kPartNone;
    // A lane of at most two edge zones has no edges to trim, so all of it can be grabbed to move
    // it.
    if (mWidth > 2 * kEdgeZone) {
        if (inImageX <= left + kEdgeZone)
            return kPartLeftEdge;
        if (inImageX >= right - kEdgeZone)
            return kPartRightEdge;
    }
    return kPartBody;
}

// The click mode decides first, then the edges, then Control. Control over the body shows the
// cursor of mode 1, as such a click cuts.
std::int32_t CXPLTrackWaveformGUI::CursorFor(std::int32_t inClickMode, std::int16_t inPart, std::uint32_t inModifiers)
{
    if (inClickMode == 1)
        return 1520;
    if (inClickMode == 2)
        return 1521;
    if (inPart == kPartLeftEdge)
        return 1525;
    if (inPart == kPartRightEdge)
        return 1524;
    return (inModifiers & kControlKey) != 0 ? 1520 : 1523;
}

// Counts from the lane's left edge, without the item's start in the file: 10.7 pixels at 128
// frames a pixel give 1280. The limit keeps the cast within 32 bits.
std::uint32_t CXPLTrackWaveformGUI::FrameUnder(double inImageX) const
{
    const double x = inImageX - static_cast<double>(mImageX);
    if (x <= 0.0)
        return 0;
    return static_cast<std::uint32_t>(std::min(std::trunc(x) * mFramesPerPixel, 4294967295.0));
}

// Splitting and cutting end with their message and arm no drag; other clicks select the region and
// prepare one.
OSStatus CXPLTrackWaveformGUI::DoSingleClick(double inImageX, std::int16_t inPart, std::uint32_t inModifiers,
                                             std::int32_t inClickMode)
{
    if (mRegion == nullptr)
        return kStatusNilPointer;
    const bool control = (inModifiers & kControlKey) != 0;
    ClickRecord click{GetPlayListRegionID(false), FrameUnder(inImageX)};
    // Control swaps the meaning: in mode 1 it turns a cut into a selection, and outside modes 1
    // and 2 it turns a selection into a cut.
    const bool cut = (inClickMode == 1 && !control) || (inClickMode != 1 && inClickMode != 2 && control);
    if (inClickMode == 2) {
        BroadcastMessage(kSplitCDTrack, &click);
        return 0;
    }
    if (cut) {
        BroadcastMessage(kCut, &click);
        return 0;
    }
    // Shift wins when Command is held too.
    const std::int32_t select =
        (inModifiers & kShiftKey) != 0 ? kSelectShift : (inModifiers & kCmdKey) != 0 ? kSelectCommand : kSelect;
    BroadcastMessage(select, &click);
    mDrag = DragState{};
    mDrag.active = true;
    mDrag.frame = click.frame;
    mDrag.modifiers = inModifiers;
    // The part chosen at the press fixes the three messages for the whole drag, wherever the mouse
    // goes later.
    if (inPart == kPartLeftEdge) {
        mDrag.start = kTrimStartStarts, mDrag.move = kTrimStartDragged, mDrag.end = kTrimStartEnds;
    } else if (inPart == kPartRightEdge) {
        mDrag.start = kTrimEndStarts, mDrag.move = kTrimEndDragged, mDrag.end = kTrimEndEnds;
    } else {
        mDrag.start = kMoveStarts, mDrag.move = kMoveBody, mDrag.end = kMoveEnds;
    }
    return 0;
}

void CXPLTrackWaveformGUI::DragBy(int inDX, int inDY)
{
    if (!mDrag.active)
        return;
    std::int64_t dx = inDX;
    std::int64_t dy = inDY;
    // Both directions are scaled by the zoom: a movement of 3 by 2 pixels at 128 is sent as 384 by
    // 256.
    if (mFramesPerPixel != 0) {
        dx *= mFramesPerPixel;
        dy *= mFramesPerPixel;
    }
    if (dx == 0 && dy == 0)
        return;
    const std::int32_t id = GetPlayListRegionID(false);
    // The start message waits for the first real movement and carries the frame of the press, so a
    // plain click sends neither a start nor an end.
    if (!mDrag.started) {
        mDrag.started = true;
        ClickRecord click{id, mDrag.frame};
        BroadcastMessage(mDrag.start, &click);
    }
    MoveRecord move{static_cast<std::int32_t>(std::clamp<std::int64_t>(dx, INT32_MIN, INT32_MAX)),
                    static_cast<std::int32_t>(std::clamp<std::int64_t>(dy, INT32_MIN, INT32_MAX)), id, mDrag.modifiers};
    BroadcastMessage(mDrag.move, &move);
}

void CXPLTrackWaveformGUI::EndDrag()
{
    // The state is copied and cleared before the broadcast, so a listener that calls back in finds
    // no drag under way.
    const DragState drag = mDrag;
    mDrag = DragState{};
    if (drag.active && drag.started) {
        ClickRecord click{GetPlayListRegionID(false), drag.frame};
        BroadcastMessage(drag.end, &click);
    }
}

// Selects without regard to the modifiers, and before the double click is announced, so that its
// listeners find the region selected.
OSStatus CXPLTrackWaveformGUI::DoDoubleClick(double inImageX)
{
    if (mRegion == nullptr)
        return kStatusNilPointer;
    // The whole click record, so that the selection lands on the clicked frame.
    ClickRecord click{GetPlayListRegionID(false), FrameUnder(inImageX)};
    BroadcastMessage(kSelect, &click);
    RegionRecord region{click.id};
    BroadcastMessage(kDoubleClick, &region);
    return 0;
}
