#pragma once
// Whether a drawn view (a button, a time field) shows a text whole: the text
// in the view's font, with 4 pixels of air on each side for the frame the
// view draws around it, stays inside the view's width. A view whose frame
// itself takes pixels asks for more air (inAir, on each side).

#include <string>

#include <QFontMetrics>
#include <gtest/gtest.h>

#include "CXView.h"
#include "ThemeFonts.h"

inline ::testing::AssertionResult ShowsTextWhole(const CXView& inView, const std::string& inText, int inAir = 4)
{
    ThemeTextInfo info;
    inView.GetTextThemeInfo(&info);
    const int needed =
        QFontMetrics(ThemeFonts::FontForThemeID(info.fontID)).horizontalAdvance(QString::fromStdString(inText)) +
        2 * inAir;
    if (needed <= inView.width())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << inText << "\" needs " << needed << " px, the view is "
                                         << inView.width() << " px wide";
}
