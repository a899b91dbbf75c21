#include "TabOrder.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QRect>
#include <QWidget>

namespace {

struct PlacedControl {
    QWidget* widget;
    QRect rect;
};

// Controls this far apart or more are separate rows or columns; the
// controls of one row or one group stand closer together.
constexpr int kTabOrderGap = 5;

// The controls cut into bands across the window (inAcross: rows, else
// columns) by the lines that cross no control and lie in a gap of at least
// kTabOrderGap; one band when there is no such line.
std::vector<std::vector<PlacedControl>> CutIntoBands(std::vector<PlacedControl> inControls, bool inAcross)
{
    auto start = [inAcross](const QRect& inRect) { return inAcross ? inRect.top() : inRect.left(); };
    auto end = [inAcross](const QRect& inRect) {
        return inAcross ? inRect.top() + inRect.height() : inRect.left() + inRect.width();
    };
    std::stable_sort(inControls.begin(), inControls.end(), [&](const PlacedControl& inA, const PlacedControl& inB) {
        return start(inA.rect) < start(inB.rect);
    });
    std::vector<std::vector<PlacedControl>> bands;
    int reach = 0;
    for (const PlacedControl& control : inControls) {
        if (bands.empty() || start(control.rect) - reach >= kTabOrderGap)
            bands.emplace_back();
        bands.back().push_back(control);
        reach = bands.back().size() == 1 ? end(control.rect) : std::max(reach, end(control.rect));
    }
    return bands;
}

// Controls no clean line separates: row by row from the top (a control
// whose middle lies within the height of the first of a row, or the other
// way round, is in that row), left to right within a row.
void AppendByRows(std::vector<PlacedControl> inControls, std::vector<QWidget*>& ioOrdered)
{
    std::stable_sort(inControls.begin(), inControls.end(),
                     [](const PlacedControl& inA, const PlacedControl& inB) { return inA.rect.top() < inB.rect.top(); });
    std::vector<std::vector<PlacedControl>> rows;
    for (const PlacedControl& control : inControls) {
        if (!rows.empty()) {
            const QRect& first = rows.back().front().rect;
            const int middle = control.rect.center().y();
            if ((middle >= first.top() && middle <= first.bottom()) || first.center().y() >= control.rect.top()) {
                rows.back().push_back(control);
                continue;
            }
        }
        rows.push_back({control});
    }
    for (std::vector<PlacedControl>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const PlacedControl& inA, const PlacedControl& inB) {
            return inA.rect.left() < inB.rect.left();
        });
        for (const PlacedControl& control : row)
            ioOrdered.push_back(control.widget);
    }
}

// Reading order: the rows the window falls into from top to bottom; a row
// that falls into columns (a column of meters beside a column of buttons)
// column by column from the left, each read the same way.
void AppendInReadingOrder(const std::vector<PlacedControl>& inControls, std::vector<QWidget*>& ioOrdered)
{
    if (inControls.size() <= 1) {
        for (const PlacedControl& control : inControls)
            ioOrdered.push_back(control.widget);
        return;
    }
    for (const bool across : {true, false}) {
        const std::vector<std::vector<PlacedControl>> bands = CutIntoBands(inControls, across);
        if (bands.size() > 1) {
            for (const std::vector<PlacedControl>& band : bands)
                AppendInReadingOrder(band, ioOrdered);
            return;
        }
    }
    AppendByRows(inControls, ioOrdered);
}

// The controls that take the focus by Tab, each with its place in the root.
std::vector<PlacedControl> PlacedControls(const QWidget* inRoot, bool inShownOnly)
{
    std::vector<PlacedControl> controls;
    for (QWidget* widget : inRoot->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || widget->focusProxy() != nullptr)
            continue;
        if (inShownOnly && (!widget->isVisible() || widget->window() != inRoot->window()))
            continue;
        bool inner = false;
        // A scroll area takes the focus too, yet the controls it scrolls
        // are the window's own.
        for (QWidget* up = widget->parentWidget(); up != nullptr && up != inRoot; up = up->parentWidget())
            if ((up->focusPolicy() & Qt::TabFocus) != 0 && up->focusProxy() == nullptr &&
                qobject_cast<QAbstractScrollArea*>(up) == nullptr)
                inner = true;
        if (!inner)
            controls.push_back({widget, QRect(widget->mapTo(inRoot, QPoint(0, 0)), widget->size())});
    }
    return controls;
}

} // namespace

std::vector<QWidget*> TabOrder::ControlsByRows(const QWidget* inRoot)
{
    std::vector<QWidget*> ordered;
    AppendByRows(PlacedControls(inRoot, false), ordered);
    return ordered;
}

std::vector<QWidget*> TabOrder::ControlsInReadingOrder(const QWidget* inRoot)
{
    std::vector<QWidget*> ordered;
    AppendInReadingOrder(PlacedControls(inRoot, true), ordered);
    return ordered;
}

QWidget* TabOrder::Next(QWidget* inRoot, const QWidget* inFrom, bool inForward)
{
    std::vector<QWidget*> round;
    if ((inRoot->focusPolicy() & Qt::TabFocus) != 0 && inRoot->isEnabled())
        round.push_back(inRoot);
    for (QWidget* control : ControlsInReadingOrder(inRoot))
        if (control->isEnabled())
            round.push_back(control);
    if (round.empty())
        return nullptr;
    // The focus may be inside one of the controls (a spin box's field).
    auto at = round.end();
    for (const QWidget* each = inFrom; each != nullptr && at == round.end(); each = each->parentWidget()) {
        at = std::find(round.begin(), round.end(), each);
        if (each == inRoot)
            break;
    }
    const auto count = static_cast<std::ptrdiff_t>(round.size());
    std::ptrdiff_t index = 0;
    if (at == round.end())
        index = inForward ? 0 : count - 1;
    else
        index = ((at - round.begin()) + (inForward ? 1 : count - 1)) % count;
    return round[static_cast<std::size_t>(index)];
}
