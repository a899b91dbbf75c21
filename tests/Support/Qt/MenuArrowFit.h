#pragma once
// Whether a button that opens a menu shows its name whole and its down
// arrow apart from it, as the button is drawn: the ink at the right (the
// arrow) stands 4 pixels at least from the ink before it (the name), and
// neither touches the button's edges.

#include <utility>
#include <vector>

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

inline ::testing::AssertionResult ShowsArrowApartFromName(QWidget& inButton)
{
    constexpr int kAir = 4;
    constexpr int kFrame = 2; // the frame's own lines are no ink
    constexpr int kInk = 128; // darker than any face, lighter than any text
    const QImage image = inButton.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() <= 2 * kFrame || image.height() <= 2 * kFrame)
        return ::testing::AssertionFailure() << "the button is not drawn";
    // The runs of columns that carry ink, left to right.
    std::vector<std::pair<int, int>> runs;
    for (int x = kFrame; x < image.width() - kFrame; ++x) {
        bool ink = false;
        for (int y = kFrame; y < image.height() - kFrame && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < kInk;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    if (runs.size() < 2)
        return ::testing::AssertionFailure() << "the name and the arrow run together (" << runs.size()
                                             << " inked part(s) in " << image.width() << " px)";
    const int gap = runs.back().first - runs[runs.size() - 2].second - 1;
    const int left = runs.front().first;
    const int right = image.width() - 1 - runs.back().second;
    if (gap >= kAir && left >= kAir && right >= kAir)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "name to arrow " << gap << " px, left edge to name " << left
                                         << " px, arrow to right edge " << right << " px; each needs " << kAir;
}
