#pragma once
// Whether a drawn view (a button, a time field) shows a text whole: the text
// in the view's font, with 4 pixels of air on each side for the frame the
// view draws around it, stays inside the view's width.

#include <string>

#include <QFontMetrics>
#include <gtest/gtest.h>

#include "CXView.h"
#include "ThemeFonts.h"

inline ::testing::AssertionResult ShowsTextWhole(const CXView& inView, const std::string& inText)
{
    constexpr int kAir = 4;
    ThemeTextInfo info;
    inView.GetTextThemeInfo(&info);
    const int needed =
        QFontMetrics(ThemeFonts::FontForThemeID(info.fontID)).horizontalAdvance(QString::fromStdString(inText)) +
        2 * kAir;
    if (needed <= inView.width())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << inText << "\" needs " << needed << " px, the view is "
                                         << inView.width() << " px wide";
}
