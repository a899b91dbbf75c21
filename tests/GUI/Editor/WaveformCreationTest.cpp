// Creating the scrolling waveform in place of its placeholder makes the
// rulers that its properties name beside it and links them; the rulers then
// draw their scales in their ink colour.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "CXAudioSampleScrollingGUI.h"
#include "CXLevelRulerView.h"
#include "CXTimeRulerView.h"
#include "CXViewCreator.h"

namespace {

QWidget* Placeholder(QWidget* inParent, const char* inID, const QRect& inFrame)
{
    auto* widget = new QWidget(inParent);
    widget->setProperty("controlID", QString(inID));
    widget->setGeometry(inFrame);
    return widget;
}

bool HasColour(const QImage& inImage, const QColor& inColour)
{
    for (int y = 0; y < inImage.height(); ++y)
        for (int x = 0; x < inImage.width(); ++x)
            if (inImage.pixelColor(x, y).rgb() == inColour.rgb())
                return true;
    return false;
}

TEST(WaveformCreation, ThePlaceholderPropertiesNameTheRulersThatAreMadeAndLinked)
{
    QWidget window;
    window.resize(500, 300);
    QWidget* place = Placeholder(&window, "assG:1102", QRect(40, 24, 460, 276));
    place->setProperty("aswG_C001", 1);
    place->setProperty("aswG_C002", 2);
    Placeholder(&window, "asTR:1", QRect(40, 0, 460, 24));
    Placeholder(&window, "asLR:2", QRect(0, 24, 40, 276));
    OSStatus status = -1;
    auto* view = CXViewCreator::Create<CXAudioSampleScrollingGUI>(place, &window, true, &status);
    ASSERT_NE(view, nullptr) << CXViewCreator::GetLastFailure();
    EXPECT_EQ(status, 0);
    ASSERT_NE(view->GetTimeRuler(), nullptr);
    ASSERT_NE(view->GetLevelRuler(), nullptr);
    EXPECT_EQ(view->GetTimeRuler()->GetWaveformView(), view);
    EXPECT_EQ(view->GetLevelRuler()->GetBackgroundColor(), view->GetBackPlaneColor());
    EXPECT_EQ(view->SetTimeRuler(nullptr), 2397); // linked once

    // Unbound, the view draws no waveform and the rulers their scales.
    view->SetImageSize(10000, 0);
    view->GetLevelRuler()->SetNumOfChannels(2);
    const QColor ink = view->GetLevelRuler()->InkColor();
    EXPECT_TRUE(HasColour(view->GetLevelRuler()->grab().toImage(), ink));
    EXPECT_TRUE(HasColour(view->GetTimeRuler()->grab().toImage(), ink));
}

} // namespace
