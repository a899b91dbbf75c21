/*
 * Draws the time ruler and turns mouse drags on it into scrolling calls to the waveform view. Both
 * paintEvent and Draw end in DrawSpan, which fills the background, lets LabelsBetween choose and
 * place the texts, and then asks TickLinesBetween for the lines. That order matters, because a
 * tick's length depends on the labels that were kept. Positions go through the view: a ruler x
 * becomes an image x, and that becomes a sample frame or a time.
 */
#include "CXTimeRulerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "CClockStr255.h"
#include "CGraphicUtilities.h"
#include "CXWaveformGUI.h"

namespace {
std::string FromStr255(const LStr255& inText)
{
    // A Str255 carries its length instead of relying on a terminating zero, so the length is
    // passed along.
    return std::string(reinterpret_cast<const char*>(inText.ConstTextPtr()), inText.Length());
}
} // namespace

CXTimeRulerView::CXTimeRulerView(QWidget* inParent)
    : CXRulerView(inParent)
{
}

OSStatus CXTimeRulerView::SetDisplayModeSelf()
{
    update();
    return 0;
}

double CXTimeRulerView::XCoordToSampleFrame(double inX) const
{
    const CXWaveformGUI* view = GetWaveformView();
    return view != nullptr ? view->ImageToSampleFrame(static_cast<double>(view->FrameToImageX(inX))) : 0.0;
}

double CXTimeRulerView::SampleFrameToXCoord(double inFrame) const
{
    const CXWaveformGUI* view = GetWaveformView();
    return view != nullptr ? view->ImageToFrameX(view->SampleFrameToImage(inFrame)) : 0.0;
}

// Ticks sit at multiples of kTickSpacing in the image, not in the widget, so they travel with the
// image as it scrolls. The result can hold a labelled tick left of inLeft, whose text may reach
// into the span; TickLinesBetween skips it again.
std::vector<CXTimeRulerView::Tick> CXTimeRulerView::TicksBetween(int inLeft, int inRight) const
{
    std::vector<Tick> ticks;
    const CXWaveformGUI* view = GetWaveformView();
    // A view without a scale yet (an empty PlayList) has no times to show.
    if (view == nullptr || inRight < 0 || view->GetAudioFramesPerPix() <= 0)
        return ticks;
    // No times before the image's start (a loop view scrolled before it).
    const int left = static_cast<int>(std::max<double>({static_cast<double>(inLeft), 0.0, view->ImageToFrameX(0.0)}));
    const std::int64_t image = view->FrameToImageX(left);
    const std::int64_t r = image % kTickSpacing;
    // Moves right to the next multiple: when the left edge lies 3 pixels past one, the first tick
    // is kTickSpacing - 3 pixels further on.
    int x = r != 0 ? left + kTickSpacing - static_cast<int>(r) : left;
    const std::int64_t n = (view->FrameToImageX(x) / kTickSpacing) % kTicksPerLabel;
    // n counts the ticks since the last labelled one. With n = 2 that tick lies two spacings left
    // of x; it is added for its text, unless it would fall before the image's start.
    if (n != 0 && view->FrameToImageX(x - kTickSpacing * static_cast<int>(n)) >= 0)
        ticks.push_back(Tick{x - kTickSpacing * static_cast<int>(n), true});
    for (; x < inRight; x += kTickSpacing) {
        const std::int64_t k = view->FrameToImageX(x) / kTickSpacing;
        ticks.push_back(Tick{x, k % kTicksPerLabel == 0});
    }
    const std::optional<double> end = EndX();
    if (!end)
        return ticks;
    const int endX = static_cast<int>(std::lround(*end));
    // The end's own tick replaces a regular one at the same x, and nothing is shown past the
    // audio's end.
    std::erase_if(ticks, [endX](const Tick& inTick) { return inTick.x >= endX; });
    // Compared with 0 rather than inLeft, so that an end left of the span still supplies its
    // label.
    if (endX >= 0 && endX < inRight)
        ticks.push_back(Tick{endX, true, true});
    return ticks;
}

std::optional<double> CXTimeRulerView::EndX() const
{
    const CXWaveformGUI* view = GetWaveformView();
    const std::optional<double> end = view != nullptr ? view->GetAudioEndImageX() : std::nullopt;
    if (!end)
        return std::nullopt;
    return view->ImageToFrameX(*end);
}

std::string CXTimeRulerView::LabelAt(int inX, std::int16_t inMode) const
{
    const CXWaveformGUI* view = GetWaveformView();
    return view != nullptr ? LabelAtImage(static_cast<double>(view->FrameToImageX(inX)), inMode) : std::string();
}

// The end's text comes from its exact image position, not from the tick's rounded pixel. With 441
// frames per pixel at 44100 Hz a pixel is 10 ms wide, so reading the time back from the pixel
// could miss by several milliseconds.
std::string CXTimeRulerView::LabelOf(const Tick& inTick, std::int16_t inMode) const
{
    const CXWaveformGUI* view = GetWaveformView();
    const std::optional<double> end = inTick.end && view != nullptr ? view->GetAudioEndImageX() : std::nullopt;
    return end ? LabelAtImage(*end, inMode) : LabelAt(inTick.x, inMode);
}

QRectF CXTimeRulerView::LabelBox(const Tick& inTick, const std::string& inText, const QFontMetricsF& inMetrics) const
{
    const double textWidth = inMetrics.horizontalAdvance(QString::fromStdString(inText));
    double left = inTick.x + 2.0;
    // Only the end's label flips to the left of its tick. In a ruler 500 wide, a 40 wide text at
    // tick 480 would reach 522, so it starts at 438 instead.
    if (inTick.end && left + textWidth > width())
        left = inTick.x - 2.0 - textWidth;
    return {left, 0.0, textWidth, static_cast<double>(height())};
}

std::string CXTimeRulerView::LabelAtImage(double inImageX, std::int16_t inMode) const
{
    const CXWaveformGUI* view = GetWaveformView();
    if (view == nullptr)
        return {};
    const double image = inImageX;
    switch (inMode) {
    // Times round to the nearest millisecond, as the status line and the
    // time fields show them.
    case 0: {
        CClockStr255 text;
        text.Assign(static_cast<long>(std::llround(view->ImageToMSec(image))));
        return FromStr255(text);
    }
    case 2: {
        const long long ms = std::llround(view->ImageToMSec(image));
        char text[48];
        // The sign is printed apart from the digits because -500 / 1000 is 0 and would lose it:
        // -500 reads -0.500, and 0 reads +0.000.
        std::snprintf(text, sizeof text, "%s%lld.%03lld", ms < 0 ? "-" : "+", std::llabs(ms) / 1000,
                      std::llabs(ms) % 1000);
        return text;
    }
    case 3:
        return std::to_string(std::llround(view->ImageToMSec(image)));
    default:
        return std::to_string(static_cast<long long>(view->ImageToSampleFrame(image)));
    }
}

void CXTimeRulerView::paintEvent(QPaintEvent* inEvent)
{
    QPainter painter(this);
    // Passes an exclusive right edge; QRect::right() would be one pixel less.
    DrawSpan(painter, inEvent->rect().left(), inEvent->rect().left() + inEvent->rect().width());
}

void CXTimeRulerView::Draw(QPainter& ioPainter)
{
    DrawSpan(ioPainter, 0, width());
}

// Works in stages: collect the ticks, merge the heads' spans, move each label clear of them, then
// drop labels that are cut off or collide. The boxes depend on inMetrics, so it has to describe
// the font that the labels are drawn with.
std::vector<CXTimeRulerView::Label> CXTimeRulerView::LabelsBetween(int inLeft, int inRight,
                                                                  const QFontMetricsF& inMetrics) const
{
    std::vector<Label> labels;
    if (GetWaveformView() == nullptr || inRight < 0)
        return labels;
    const std::int16_t mode = GetDisplayMode();
    const std::vector<Tick> ticks = TicksBetween(inLeft, inRight);
    // The heads' spans (left, right) in order, those that overlap merged: a
    // label steps over a crowd of heads (thousands of markers in view) in
    // one move, and finding the span under a box is a binary search.
    std::vector<std::pair<double, double>> heads;
    if (mHeadSpans)
        for (const auto& [x, span] : mHeadSpans())
            if (span > 0)
                heads.emplace_back(static_cast<double>(x), static_cast<double>(x) + span);
    std::sort(heads.begin(), heads.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& head : heads) {
        // Spans 10 to 20 and 15 to 30 become 10 to 30; spans that only touch stay apart.
        // Afterwards the right ends ascend too, which the binary search in underHead needs.
        if (!merged.empty() && head.first < merged.back().second)
            merged.back().second = std::max(merged.back().second, head.second);
        else
            merged.push_back(head);
    }
    heads = std::move(merged);
    const auto underHead = [&heads](const QRectF& inBox) {
        // The first span that ends right of the box's left side is the only
        // one that can reach into it.
        const auto head = std::upper_bound(heads.begin(), heads.end(), inBox.left(),
                                           [](double inLeft, const auto& inHead) { return inLeft < inHead.second; });
        return head != heads.end() && head->first < inBox.right() && !inBox.isEmpty()
                   ? &*head
                   : static_cast<const std::pair<double, double>*>(nullptr);
    };
    // A label under a head moves past its right side (the end's label, when
    // the ruler has no room there, past its left side), as often as heads are
    // in the way.
    const auto clearOfHeads = [&](QRectF ioBox, bool inEnd) {
        // The limit ends the search for an end label that is sent back and forth between two
        // heads; it then gets no place. With a head from 100 to 120, a box starting at 110 moves
        // to 122.
        for (std::size_t moves = 0; moves <= heads.size(); ++moves) {
            const std::pair<double, double>* head = underHead(ioBox);
            if (head == nullptr)
                return std::optional<QRectF>(ioBox);
            const QRectF right = ioBox.translated(head->second + 2.0 - ioBox.left(), 0.0);
            if (!inEnd || right.right() <= width())
                ioBox = right;
            else
                ioBox.moveRight(head->first - 2.0);
        }
        return std::optional<QRectF>();
    };
    // The end's label first: the others give way to it.
    std::optional<QRectF> endBox;
    for (const Tick& tick : ticks)
        if (tick.end)
            if (const std::optional<QRectF> box = clearOfHeads(LabelBox(tick, LabelOf(tick, mode), inMetrics), true))
                endBox = box->adjusted(-4.0, 0.0, 4.0, 0.0);
    struct Candidate {
        std::string text;
        // natural is where the label would stand without heads, place where it ends up; place is
        // empty when no clear spot was found.
        QRectF natural;
        std::optional<QRectF> place;
        bool end = false;
    };
    std::vector<Candidate> candidates;
    for (const Tick& tick : ticks)
        if (tick.labelled) {
            std::string text = LabelOf(tick, mode);
            const QRectF natural = LabelBox(tick, text, inMetrics);
            candidates.push_back(Candidate{std::move(text), natural, clearOfHeads(natural, tick.end), tick.end});
        }
    // A label moved off a head that would run into another label is left out
    // (the end's label excepted: the others give way to it).
    const auto runsIntoAnother = [&candidates](const Candidate& inLabel) {
        for (const Candidate& other : candidates)
            if (&other != &inLabel &&
                (inLabel.place->intersects(other.natural) || (other.place && inLabel.place->intersects(*other.place))))
                return true;
        return false;
    };
    for (Candidate& label : candidates) {
        // A label that the right edge would cut is left out: it shows whole
        // once the image scrolls it in.
        if (label.place && label.place->right() <= width() &&
            (label.end || !endBox || !label.place->intersects(*endBox)) &&
            (label.end || *label.place == label.natural || !runsIntoAnother(label)))
            labels.push_back(Label{std::move(label.text), *label.place});
    }
    return labels;
}

std::vector<QLine> CXTimeRulerView::TickLinesBetween(int inLeft, int inRight, const std::vector<Label>& inLabels) const
{
    std::vector<QLine> lines;
    const int bottom = height() - 1;
    for (const Tick& tick : TicksBetween(inLeft, inRight)) {
        // These ticks were listed only for their labels.
        if (tick.x < std::max(inLeft, 0))
            continue;
        // A long tick whose label gave way to another label (the end's, drawn
        // left of its tick) stays short rather than cross that label's text.
        const bool underLabel = std::any_of(inLabels.begin(), inLabels.end(), [&tick](const Label& inLabel) {
            return inLabel.box.left() < tick.x && tick.x < inLabel.box.right();
        });
        const int length = tick.labelled && !underLabel ? kLongTick : kShortTick;
        // Ticks start two rows above the base line and grow upwards: at a height of 30 the base
        // line is row 29 and each tick starts at row 27.
        lines.emplace_back(tick.x, bottom - 2, tick.x, bottom - length - 2);
    }
    lines.emplace_back(std::max(inLeft, 0), bottom, inRight, bottom);
    return lines;
}

void CXTimeRulerView::DrawSpan(QPainter& ioPainter, int inLeft, int inRight)
{
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    DrawBackPlane(ioPainter, QRect(inLeft, 0, inRight - inLeft, height()));
    if (GetWaveformView() == nullptr || inRight < 0)
        return;
    SetupLabelFont(ioPainter);
    const int bottom = height() - 1;
    // The font must be set up before this, since the metrics are taken from the painter.
    const std::vector<Label> labels = LabelsBetween(inLeft, inRight, QFontMetricsF(ioPainter.font()));
    for (const Label& label : labels) {
        const int left = static_cast<int>(std::floor(label.box.left()));
        // The box ends above the short ticks. Its right side is capped at 32767, the largest value
        // a 16-bit Rect field holds.
        Rect box{0, static_cast<std::int16_t>(left), static_cast<std::int16_t>(bottom - kShortTick - 6),
                 static_cast<std::int16_t>(std::min(left + 200, 32767))};
        CGraphicUtilities::DrawText(&label.text, &box, 0, &ioPainter);
    }
    const std::vector<QLine> lines = TickLinesBetween(inLeft, inRight, labels);
    ioPainter.setPen(InkColor());
    ioPainter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void CXTimeRulerView::DrawBackPlane(QPainter& ioPainter, const QRect& inRect)
{
    FillBackground(ioPainter, inRect);
}

OSStatus CXTimeRulerView::AdjustMouse()
{
    const CXWaveformGUI* view = GetWaveformView();
    // The drag cursor appears only when the image is wider than the view, that is, when there is
    // something to scroll.
    if (view != nullptr && view->GetImageWidth() > view->width())
        setCursor(ResourceCursor(kDragCursorID, Qt::SizeHorCursor));
    else
        unsetCursor();
    return 0;
}

void CXTimeRulerView::enterEvent(QEnterEvent* inEvent)
{
    AdjustMouse();
    CXRulerView::enterEvent(inEvent);
}

void CXTimeRulerView::mousePressEvent(QMouseEvent* inEvent)
{
    CXWaveformGUI* view = GetWaveformView();
    // A drag begins only if the view accepts it; the move and release handlers rely on mDragging
    // for that.
    mDragging = view != nullptr && inEvent->button() == Qt::LeftButton && view->StartTimeRulerDrag();
    mLastX = inEvent->position().x();
}

void CXTimeRulerView::mouseMoveEvent(QMouseEvent* inEvent)
{
    CXWaveformGUI* view = GetWaveformView();
    const double x = inEvent->position().x();
    if (!mDragging || view == nullptr || x == mLastX)
        return;
    // Passes the step since the last event, positive when the pointer moves left: from 100 to 90
    // gives 10.
    view->DragTimeRulerBy(mLastX - x);
    mLastX = x;
}

void CXTimeRulerView::mouseReleaseEvent(QMouseEvent*)
{
    // EndTimeRulerDrag is called only for a drag that the view had accepted, so start and end stay
    // paired.
    if (mDragging && GetWaveformView() != nullptr)
        GetWaveformView()->EndTimeRulerDrag();
    mDragging = false;
}
