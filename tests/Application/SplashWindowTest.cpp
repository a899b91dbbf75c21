// The splash window's steps: the bar and the text change at once, the
// window is drawn with the next pass of the event loop, once for all the
// steps before it, not once for each. Its title is the program's name, drawn
// from a picture in the window's text colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>

#include "CXSplashDLG.h"

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override
    {
        if (inEvent->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(inObject, inEvent);
    }
};

TEST(SplashWindow, StepsChangeTheBarAtOnceAndDrawItOnceAPass)
{
    ASSERT_EQ(CXSplashDLG::CreateSplashDLGStaticInstance(), 0);
    CXSplashDLG* splash = CXSplashDLG::GetSplashDLG();
    ASSERT_NE(splash, nullptr);
    auto* bar = splash->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    splash->SetProgressBarMaxValue(100);
    splash->show();
    QApplication::processEvents();

    PaintCounter counter;
    bar->installEventFilter(&counter);
    // Every value moves the bar's percentage text, which would repaint it
    // there and then.
    for (int value = 1; value <= 20; ++value)
        splash->SetProgressBarValue(value * 5);
    EXPECT_EQ(counter.paints, 0) << "no step draws the bar by itself";
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(splash->GetProgressBarValue(), 100);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1) << "one paint for all the steps";

    // Beyond the maximum the value is kept and the bar stays full.
    splash->SetProgressBarValue(250);
    EXPECT_EQ(splash->GetProgressBarValue(), 250);
    EXPECT_EQ(bar->value(), 100);
    bar->removeEventFilter(&counter);
    CXSplashDLG::DisposeSplashDLGStaticInstance();
}

TEST(SplashWindow, TheTitleIsTheProgramsNameInTheWindowsTextColour)
{
    ASSERT_EQ(CXSplashDLG::CreateSplashDLGStaticInstance(), 0);
    CXSplashDLG* splash = CXSplashDLG::GetSplashDLG();
    ASSERT_NE(splash, nullptr);
    auto* title = splash->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Velmora")) << "read out as the name";
    const QPixmap picture = title->pixmap();
    ASSERT_FALSE(picture.isNull()) << "the title comes from its picture";
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), title->size());
    // Every pixel drawn is the text colour; the rest is clear.
    const QRgb ink = title->palette().color(QPalette::WindowText).rgb();
    const QImage pixels = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    int other = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) == 255)
                (qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == ink ? inked : other) += 1;
        }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(other, 0);
    CXSplashDLG::DisposeSplashDLGStaticInstance();
}

} // namespace
