// Buttons of a transport bar loaded from its interface file, wired to a model
// that records its commands, clicked with QTest.
#include <gtest/gtest.h>

#include <memory>

#include <QKeyEvent>
#include <QTest>

#include "CXButton.h"
#include "CXInterfaceFile.h"
#include "CXToggleButton.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"

namespace {

// The owner of the bar's buttons: turns their value messages into model
// commands, as a transport view does.
class TransportFixture : public CReceiver {
public:
    // These numbers serve both as the buttons' value messages and as the model's commands, because
    // the listener passes them on unchanged. kPlayPressed has to differ from them so that a press
    // can be told from a command.
    static constexpr std::int32_t kPlay = 125;
    static constexpr std::int32_t kStop = 127;
    static constexpr std::int32_t kCycle = 130;
    static constexpr std::int32_t kPlayPressed = 900;

    // The interface has to be loaded before Make can look up its placeholders, and the bar is
    // shown once its buttons are in place. Play alone gets a first message, so a press of the
    // other two is not recorded.
    TransportFixture()
    {
        OSStatus status = -1;
        mTop.reset(CXInterfaceFile::Load("Generator", "Transport", nullptr, &status));
        EXPECT_EQ(status, 0);
        mPlay = Make<CXButton>(10100, kPlay);
        mStop = Make<CXButton>(10102, kStop);
        mCycle = Make<CXToggleButton>(10103, kCycle);
        mPlay->SetFirstMessage(kPlayPressed);
        mTop->show();
    }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        // The parameter points to the button's value; a null one is recorded as 0.
        mMessages.emplace_back(inMessage, inParam != nullptr ? *static_cast<std::int32_t*>(inParam) : 0);
        // The press of Play is recorded but kept from the model, so mCommands holds only what a
        // completed click sends.
        if (inMessage != kPlayPressed)
            mModel.DoCommand(inMessage, inParam);
        return 0;
    }

    // Finds the placeholder by T's kind together with the ID and has the creator build the real
    // view from it, then registers this fixture as its listener. The message is set here too, so a
    // button is ready to use once Make returns.
    template <typename T> T* Make(std::int32_t inID, std::int32_t inMessage)
    {
        QWidget* placeholder = CXView::FindHIViewByID(mTop.get(), {T::kKind, inID});
        T* view = CXViewCreator::Create<T>(placeholder);
        EXPECT_NE(view, nullptr);
        view->AddListener(this);
        view->SetValueMessage(inMessage);
        return view;
    }

    RecordingManager mModel;
    std::vector<std::pair<std::int32_t, std::int32_t>> mMessages;
    // Declared after the model and the message list, so the widgets are destroyed first, while
    // what their messages are written to still exists. The button pointers below own nothing; they
    // point into this window.
    std::unique_ptr<QWidget> mTop;
    CXButton* mPlay = nullptr;
    CXButton* mStop = nullptr;
    CXToggleButton* mCycle = nullptr;
};

} // namespace

TEST(TransportButtonsTest, ClickOnPlaySendsPlayOnce)
{
    TestClock clock;
    TransportFixture bar;
    QTest::mouseClick(bar.mPlay, Qt::LeftButton);
    EXPECT_EQ(bar.mModel.mCommands, std::vector<std::int32_t>{TransportFixture::kPlay});
    ASSERT_EQ(bar.mMessages.size(), 2u);
    // Both messages carry 1, the pressed value. The button springs back to 0 afterwards, so a
    // listener has to take the value from the message and not ask the button later.
    EXPECT_EQ(bar.mMessages[0], std::make_pair(TransportFixture::kPlayPressed, 1)) << "first message at the press";
    EXPECT_EQ(bar.mMessages[1], std::make_pair(TransportFixture::kPlay, 1));
    EXPECT_EQ(bar.mPlay->GetValue(), 0);
}

TEST(TransportButtonsTest, PressDragOutAndReleaseSendsOnlyTheFirstMessage)
{
    TestClock clock;
    TransportFixture bar;
    QTest::mousePress(bar.mPlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar.mPlay->GetValue(), 1);
    // Built by hand so that it says what a drag says: no button changed with this event, but the
    // left one is held. The position is given both in the button and on the screen.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 5), bar.mPlay->mapToGlobal(QPointF(200, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.mPlay, &move);
    EXPECT_EQ(bar.mPlay->GetValue(), 0) << "the button lets go outside";
    // A release counts only over the button. This one is at x = 200, outside it, so the value
    // message is not sent and the press message stays the only one.
    QTest::mouseRelease(bar.mPlay, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_TRUE(bar.mModel.mCommands.empty());
    ASSERT_EQ(bar.mMessages.size(), 1u);
    EXPECT_EQ(bar.mMessages[0].first, TransportFixture::kPlayPressed);
    EXPECT_EQ(bar.mPlay->GetValue(), 0);
}

TEST(TransportButtonsTest, DraggingBackInSendsTheValueMessageOnce)
{
    TestClock clock;
    TransportFixture bar;
    QTest::mousePress(bar.mStop, Qt::LeftButton, {}, QPoint(5, 5));
    // The first point is outside the button and the second back inside. Neither move sends a
    // command; the release at (6, 6) does, once.
    for (const QPointF where : {QPointF(300, 5), QPointF(6, 6)}) {
        QMouseEvent move(QEvent::MouseMove, where, bar.mStop->mapToGlobal(where), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar.mStop, &move);
    }
    QTest::mouseRelease(bar.mStop, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(bar.mModel.mCommands, std::vector<std::int32_t>{TransportFixture::kStop});
}

TEST(TransportButtonsTest, ToggleSendsOneThenZero)
{
    TestClock clock;
    TransportFixture bar;
    QTest::mouseClick(bar.mCycle, Qt::LeftButton);
    QTest::mouseClick(bar.mCycle, Qt::LeftButton);
    std::vector<std::int32_t> values;
    // Collects the toggle's own messages in the order sent. The first click turns it on and sends
    // 1, the second turns it off and sends 0, whereas Play sends 1 at every click.
    for (const auto& [message, value] : bar.mMessages)
        if (message == TransportFixture::kCycle)
            values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(bar.mCycle->GetValue(), 0);
    bar.mCycle->SetValue(1, false);
    EXPECT_EQ(values.size(), 2u) << "an owner's SetValue sends nothing";
}

TEST(TransportButtonsTest, HeldButtonKeepsTrackingOnTheTimer)
{
    TestClock clock;
    TransportFixture bar;
    // The timeout is far shorter than the 50 ms wait, so the timer runs out while the mouse rests.
    // Tracking and the pressed value must outlast that, until the release.
    bar.mPlay->SetMouseTrackingTimeOut(0.01);
    QTest::mousePress(bar.mPlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(bar.mPlay->IsTracking());
    QTest::qWait(50);
    EXPECT_TRUE(bar.mPlay->IsTracking()) << "a resting mouse does not end tracking";
    EXPECT_EQ(bar.mPlay->GetValue(), 1);
    QTest::mouseRelease(bar.mPlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(bar.mPlay->IsTracking());
    // One command in all: the timeouts during the wait sent none of their own.
    EXPECT_EQ(bar.mModel.mCommands, std::vector<std::int32_t>{TransportFixture::kPlay});
}

TEST(TransportButtonsTest, DrawnFromTheirImagesWithTheTitle)
{
    TestClock clock;
    TransportFixture bar;
    // Each grab paints the button afresh, so this picture has to be taken before SetPressed
    // changes the state.
    const QImage up = bar.mStop->grab().toImage();
    bar.mStop->SetPressed(true);
    const QImage down = bar.mStop->grab().toImage();
    // (2, 2) is in the corner, where nothing but the image is drawn. (20, 12) is taken to lie on
    // the title's letters, so moving the title or changing its font can upset the last check.
    EXPECT_EQ(up.pixelColor(2, 2), QColor(90, 96, 104));
    EXPECT_EQ(down.pixelColor(2, 2), QColor(150, 160, 175));
    EXPECT_NE(up.pixelColor(20, 12), QColor(90, 96, 104)) << "the title is drawn over the image";
}

// Space on a button with the focus is a click in its middle: the first
// message at the press and the pressed look while the key is held, the
// value message at the release; the key's repeats press nothing more; a
// press whose focus leaves before the release (a Tab) is let go outside;
// Space with a modifier and other keys are left to the window.
TEST(TransportButtonsTest, SpacePressesTheButtonWithTheFocusAsAClickDoes)
{
    TestClock clock;
    TransportFixture bar;
    bar.mTop->activateWindow();
    // hasFocus is true only in an active window, so the focus is set after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.mTop.get()));
    EXPECT_EQ(bar.mPlay->focusPolicy(), Qt::TabFocus) << "reached by Tab, not taken by a click";
    bar.mPlay->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar.mPlay->hasFocus());
    QTest::keyPress(bar.mPlay, Qt::Key_Space);
    EXPECT_EQ(bar.mPlay->GetValue(), 1) << "held down";
    // The last argument marks the event as an automatic repeat. A held key can arrive as such
    // pairs of press and release, and taking the repeated release for a real one would send the
    // command too early.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(bar.mPlay, &repeat);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(bar.mPlay, &repeatRelease);
    EXPECT_TRUE(bar.mModel.mCommands.empty()) << "a repeat of the held key lets nothing go";
    QTest::keyRelease(bar.mPlay, Qt::Key_Space);
    EXPECT_EQ(bar.mModel.mCommands, std::vector<std::int32_t>{TransportFixture::kPlay});
    // Still two messages, as for a mouse click: one at the press and one at the release, with
    // nothing added by the repeats.
    ASSERT_EQ(bar.mMessages.size(), 2u);
    EXPECT_EQ(bar.mMessages[0].first, TransportFixture::kPlayPressed);
    EXPECT_EQ(bar.mPlay->GetValue(), 0);

    // Clears the commands but not mMessages, which goes on growing; the checks from here on use
    // the commands and the values.
    bar.mModel.mCommands.clear();
    QTest::keyPress(bar.mPlay, Qt::Key_Space);
    // Space goes down on Play and comes up on Stop. Play gives up its press when it loses the
    // focus, and Stop was never pressed, so neither sends a command.
    bar.mStop->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(bar.mStop, Qt::Key_Space);
    EXPECT_TRUE(bar.mModel.mCommands.empty()) << "the focus left before the release";
    EXPECT_EQ(bar.mPlay->GetValue(), 0);
    EXPECT_FALSE(bar.mPlay->IsTracking());

    bar.mCycle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar.mCycle, Qt::Key_Space);
    EXPECT_EQ(bar.mCycle->GetValue(), 1) << "Space toggles";
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
        // A key event starts out accepted, so the flag is cleared before sending. If it is set
        // afterwards, something on the way took the key.
        key.setAccepted(false);
        QApplication::sendEvent(bar.mCycle, &key);
        EXPECT_FALSE(key.isAccepted()) << "Space with a modifier goes on to the window";
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    letter.setAccepted(false);
    QApplication::sendEvent(bar.mCycle, &letter);
    EXPECT_FALSE(letter.isAccepted()) << "a key the button does not use goes on to the window";
    // Still 1 from the plain Space above: neither the two keys with modifiers nor the letter
    // toggled it.
    EXPECT_EQ(bar.mCycle->GetValue(), 1);
}
