/*
 * Paints the amplitude ruler from the pushed channel count, vertical zoom and bottom offset and
 * the current level display mode. Draw fills the background and edge lines, lets MakeLabels turn
 * mode, channels and zoom into nine texts and a tick length, then draws the ticks and puts each
 * text at its LabelBaseline. The setters for the pushed values only store them; a change shows at
 * the next paint.
 */
#include "CXLevelRulerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <QFontMetricsF>
#include <QPainter>

#include "CGraphicUtilities.h"
#include "CXWaveformGUI.h"
#include "RoundedNumbers.h"

namespace {
// A label rounds to the digits it shows, half away from zero, as the other
// displays of levels and positions do (0.75 reads "0.8", not "0.7").
std::string Number(double inValue, unsigned long inFractionDigits)
{
    return FormatRounded(inValue, static_cast<int>(std::min<unsigned long>(inFractionDigits, 9)));
}
} // namespace

CXLevelRulerView::CXLevelRulerView(QWidget* inParent)
    : CXRulerView(inParent)
{
}

OSStatus CXLevelRulerView::SetDisplayModeSelf()
{
    // The texts are rebuilt while painting, so a repaint is all a mode change needs.
    update();
    return 0;
}

bool CXLevelRulerView::MakeLabels(std::int16_t inMode, std::uint32_t inChannels, float inVZoomFactor,
                                  Labels& outLabels)
{
    // Zoom 4 puts 0.25 of full scale at the top; a zoom of 0 or less counts as 1, which avoids the
    // division.
    const float top = inVZoomFactor > 0.0f ? 1.0f / inVZoomFactor : 1.0f;
    unsigned long digits = 0;
    std::string zero;
    double (*value)(double) = nullptr;
    switch (inMode) {
    case 0:
        // Smaller ranges get more decimals so that neighbouring labels stay distinct: a top of
        // 0.25 gives two digits and the labels 0.25, 0.19, 0.13 and 0.06.
        digits = top >= 1.0f ? 1 : top >= 0.1f ? 2 : top >= 0.01f ? 3 : 4;
        outLabels.longTick = top < 0.01f ? 2 : 4;
        outLabels.indent = top >= 1.0f ? 6 : 4;
        zero = "0.0";
        value = [](double x) { return x; };
        break;
    case 1:
        outLabels.longTick = 4;
        outLabels.indent = 4;
        zero = "-INF";
        // digits stays 0 in this mode, so decibels show as whole numbers: 0.5 gives -6.02 and
        // reads -6.
        value = [](double x) { return static_cast<double>(static_cast<float>(20.0 * std::log10(x))); };
        break;
    case 2: {
        const float percent = 100.0f * top;
        digits = percent >= 100.0f ? 0 : percent >= 10.0f ? 1 : percent >= 1.0f ? 2 : percent >= 0.1f ? 3 : 4;
        outLabels.longTick = percent < 0.1f ? 2 : 4;
        outLabels.indent = percent >= 10.0f ? 6 : 4;
        zero = "0";
        value = [](double x) { return 100.0 * x; };
        break;
    }
    default:
        return false;
    }
    const double full = top;
    const auto text = [&](double inFraction) { return inFraction == 0.0 ? zero : Number(value(full * inFraction), digits); };
    std::string fullText = text(1.0);
    // Zoom 1000 reads -60dB; at -100 and lower the unit is left off.
    if (inMode == 1 && std::fabs(value(full)) < 100.0)
        fullText += "dB";
    // Below a lane's centre the samples are negative: linear and percent
    // values there carry a minus sign. Decibels measure the magnitude, the
    // same on both sides.
    const auto below = [&](const std::string& inText) { return inMode == 1 ? inText : "-" + inText; };
    const bool two = inChannels == 2;
    auto& t = outLabels.text;
    t[kTop] = fullText;
    t[kBottom] = below(fullText);
    if (two) {
        // The middle label marks the divider, the top of the lower lane.
        t[kMiddle] = fullText;
        // The quarter lines are the centres of the two lanes, so they carry the zero text; the
        // eighths lie halfway between a centre and its lane's edge.
        t[kQuarter] = t[kThreeQuarters] = zero;
        t[kEighth] = t[kFiveEighths] = text(0.5);
        t[kThreeEighths] = t[kSevenEighths] = below(text(0.5));
    } else {
        t[kMiddle] = zero;
        t[kEighth] = text(0.75);
        t[kQuarter] = text(0.5);
        t[kThreeEighths] = text(0.25);
        t[kFiveEighths] = below(text(0.25));
        t[kThreeQuarters] = below(text(0.5));
        t[kSevenEighths] = below(text(0.75));
    }
    return true;
}

// The offset from the exact line shrinks from 8 pixels at the top to -1 at the bottom, so the
// first text hangs below its tick and the last stands above it. A scale from 0 to 200 gives 8 for
// kTop, 31 for kEighth, 104 for kMiddle and 199 for kBottom, the default case.
int CXLevelRulerView::LabelBaseline(LabelPlace inPlace, int inTop, int inBottom)
{
    const double h = inBottom - inTop;
    switch (inPlace) {
    case kTop:
        return inTop + 8;
    case kEighth:
        return inTop + static_cast<int>(0.125 * h + 6);
    case kQuarter:
        return inTop + static_cast<int>(0.25 * h + 6);
    case kThreeEighths:
        return inTop + static_cast<int>(0.375 * h + 5);
    case kMiddle:
        return inTop + static_cast<int>(0.5 * h + 4);
    case kFiveEighths:
        return inTop + static_cast<int>(0.625 * h + 3);
    case kThreeQuarters:
        return inTop + static_cast<int>(0.75 * h + 2);
    case kSevenEighths:
        return inTop + static_cast<int>(0.875 * h + 1);
    default:
        return inBottom - 1;
    }
}

// One channel gets nine ticks at the eighths of the height, every second one long. Two channels
// get quarter steps per lane, m being the last row of the upper one: 0 to 200 gives m = 99 and mid
// = 100, so ticks every 24.75 and every 25 pixels. Other counts get none.
void CXLevelRulerView::DrawTicks(QPainter& ioPainter, int inTop, int inBottom, int inRight, int inLongTick) const
{
    std::vector<QLineF> ticks;
    const double h = inBottom - inTop;
    if (mChannels == 1) {
        for (int k = 0; k <= 8; ++k) {
            const double y = inTop + k * h / 8.0;
            const double end = (k % 2) == 0 ? inRight - 1 - inLongTick : inRight - 3;
            ticks.emplace_back(inRight - 1, y, end, y);
        }
    } else if (mChannels == 2) {
        const int mid = inTop + (inBottom - inTop) / 2;
        const int m = mid - 1;
        for (int k = 0; k <= 3; ++k) {
            const double y = inTop + k * (m - inTop) / 4.0;
            ticks.emplace_back(inRight - 1, y, (k % 2) == 0 ? inRight - inLongTick : inRight - 2, y);
        }
        ticks.emplace_back(inRight, m, inRight - inLongTick, m);
        for (int k = 1; k <= 4; ++k) {
            const double y = mid + k * (inBottom - mid) / 4.0;
            ticks.emplace_back(inRight - 1, y, (k % 2) == 0 ? inRight - inLongTick : inRight - 2, y);
        }
    }
    if (!ticks.empty())
        ioPainter.drawLines(ticks.data(), static_cast<int>(ticks.size()));
}

void CXLevelRulerView::Draw(QPainter& ioPainter)
{
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    FillBackground(ioPainter, rect());
    const int right = width();
    ioPainter.setPen(CXWaveformGUI::ToQColor(RGBColor{36096, 36096, 36096}));
    ioPainter.drawLine(0, 0, 0, height());
    ioPainter.setPen(CXWaveformGUI::ToQColor(GetForegroundColor()));
    ioPainter.drawLine(right - 1, 0, right - 1, height());
    if (GetWaveformView() == nullptr)
        return;
    const int top = 0;
    const int bottom = height() - mBottomOffset;
    MakeLabels(GetDisplayMode(), mChannels, mVZoomFactor, mLabels);
    ioPainter.setPen(InkColor());
    DrawTicks(ioPainter, top, bottom, right, mLabels.longTick);
    if (mChannels != 1 && mChannels != 2)
        return;
    SetupLabelFont(ioPainter);
    // The labels at the lane edges stay whole inside the ruler: no baseline
    // above the digits' height nor below the last row.
    const int highest = top + static_cast<int>(std::ceil(QFontMetricsF(ioPainter.font()).capHeight())) + 1;
    // std::clamp needs a low bound that is not above the high one; in a very low view the top
    // limit wins.
    const int lowest = std::max(highest, height() - 1);
    const int h = bottom - top;
    for (int place = kTop; place < kLabelCount; ++place) {
        // The test for eighths relies on the enum listing those places last, from kEighth on.
        // Below 38 pixels only top, middle and bottom remain; from 38 to 99 the quarters join
        // them.
        const bool quarter = place == kQuarter || place == kThreeQuarters;
        const bool eighth = place >= kEighth;
        if ((quarter && h < 38) || (eighth && h < 100))
            continue;
        const int baseline = std::clamp(LabelBaseline(static_cast<LabelPlace>(place), top, bottom), highest, lowest);
        Rect box{static_cast<std::int16_t>(baseline - 20), static_cast<std::int16_t>(mLabels.indent),
                 static_cast<std::int16_t>(baseline), static_cast<std::int16_t>(right)};
        const std::string& text = mLabels.text[static_cast<std::size_t>(place)];
        CGraphicUtilities::DrawText(&text, &box, 0, &ioPainter);
    }
}
