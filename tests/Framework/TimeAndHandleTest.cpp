// The time control's fields, the rotary knob's pictures and turning, the
// colour swatch and the XY handle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColorDialog>
#include <QLineEdit>
#include <QTest>

#include "CXColorSwatchControl.h"
#include "CXRotarySlider.h"
#include "CXTextInputDLG.h"
#include "CXTimeControl.h"
#include "CX_XYController.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"
#include "StatusCodes.h"

namespace {

// The control keeps working on these four fields, so they are declared before it: members are
// built in this order and destroyed in reverse, and the fields exist for as long as the control
// does.
struct TimeFixture {
    QLineEdit hours, minutes, seconds, milliseconds;
    CXTimeControl control{&hours, &minutes, &seconds, &milliseconds};
    // Sets the texts directly rather than by key presses, so a case can show what the keys would
    // refuse, such as "-3", "1x" or a four-digit "1500".
    void Show(const char* inH, const char* inM, const char* inS, const char* inMs)
    {
        hours.setText(inH);
        minutes.setText(inM);
        seconds.setText(inS);
        milliseconds.setText(inMs);
    }
    std::vector<QString> Texts() const
    {
        return {hours.text(), minutes.text(), seconds.text(), milliseconds.text()};
    }
};

// Builds the expected values: Ms(1, 2, 3, 4) is ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004. The
// arithmetic is done in int, and the largest time used below, 596:31:23:647, comes to exactly
// 2147483647, so one millisecond more would overflow.
constexpr std::int32_t Ms(int inH, int inM, int inS, int inMs)
{
    return ((inH * 60 + inM) * 60 + inS) * 1000 + inMs;
}

// The messages a handle sends (800 its motion, 801 the first, 802 the last)
// and the motions it sends with them.
struct HandleMessages : CReceiver {
    // The three message numbers are set before the receiver is added as a listener. Build it
    // before the first mouse or key event, or the start of a drag goes unrecorded.
    explicit HandleMessages(CX_XYController& ioHandle)
    {
        ioHandle.SetValueMessage(800);
        ioHandle.SetFirstMessage(801);
        ioHandle.SetLastMessage(802);
        ioHandle.AddListener(this);
    }
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        messages.push_back(inMessage);
        // Only message 800 is read as carrying an XYMotion; 801 and 802 are recorded without
        // touching their parameter. The motion is copied, so the list does not depend on the
        // sender's storage.
        if (inMessage == 800)
            motions.push_back(*static_cast<const XYMotion*>(inParam));
        return 0;
    }
    std::vector<std::int32_t> messages;
    std::vector<XYMotion> motions;
};

} // namespace

TEST(TimeControlTest, FieldsAndValue)
{
    // One fixture serves the whole test, so state carries on from step to step: the maximum of
    // 60000 set further down still holds when -20 is set at the end.
    TimeFixture fixture;
    fixture.control.SetValue(Ms(1, 2, 3, 4));
    EXPECT_EQ(fixture.Texts(), (std::vector<QString>{"01", "02", "03", "004"}));
    EXPECT_EQ(fixture.control.GetDescriptor(), "01:02:03:004");
    // The four texts put into the fields, the value a read must give, and the texts the fields
    // must show once they have been read.
    struct Case {
        const char *h, *m, *s, *ms;
        std::int32_t value;
        std::vector<QString> shown;
    };
    // Parts too large are cut one by one without carrying: 25 hours become 24, 75 minutes 59, 1500
    // milliseconds 999. A negative part becomes 0. "1x" counts as 1 and an empty field as 0, and
    // "7" in the last field means 7 milliseconds, not 700.
    const Case cases[] = {
        {"25", "75", "80", "1500", Ms(24, 59, 59, 999), {"24", "59", "59", "999"}},
        {"00", "-3", "00", "000", 0, {"00", "00", "00", "000"}},
        {"1x", "", "5", "7", Ms(1, 0, 5, 7), {"01", "00", "05", "007"}},
    };
    for (const Case& each : cases) {
        fixture.Show(each.h, each.m, each.s, each.ms);
        // The value is read before the texts are compared, and that order matters: a changed text
        // stays as entered until a read tidies it and pads it with zeros.
        EXPECT_EQ(fixture.control.GetValue(), each.value);
        EXPECT_EQ(fixture.Texts(), each.shown);
    }
    // A value past 24 hours reads back as it was set while its fields are
    // untouched; a typed hour past 24 is still cut to 24.
    for (const std::int32_t value : {Ms(25, 0, 0, 0), Ms(100, 59, 59, 999), Ms(596, 31, 23, 647)}) {
        // 25 hours is 90000000 and the last value is the largest a 32-bit integer holds. The
        // second read checks that the first did not replace the stored value with one cut to 24
        // hours.
        fixture.control.SetValue(value);
        EXPECT_EQ(fixture.control.GetValue(), value);
        EXPECT_EQ(fixture.control.GetValue(), value) << "reading twice";
    }
    fixture.control.SetValue(Ms(25, 0, 0, 0));
    // Changing one field is enough to make the control read all four again, so the hours are cut
    // as well: 25:01 becomes 24:01, which is 86460000.
    fixture.minutes.setText("01");
    EXPECT_EQ(fixture.control.GetValue(), Ms(24, 1, 0, 0));
    EXPECT_EQ(fixture.Texts(), (std::vector<QString>{"24", "01", "00", "000"}));
    // The maximum applies to the whole time after its parts are read. Five minutes is 300000,
    // which is cut to 60000, and the fields are rewritten to show one minute.
    fixture.control.SetMaxValue(60000);
    fixture.Show("00", "05", "00", "000");
    EXPECT_EQ(fixture.control.GetValue(), 60000);
    EXPECT_EQ(fixture.Texts(), (std::vector<QString>{"00", "01", "00", "000"}));
    // Both limits are refused and leave the old ones in place: a maximum of -5 lies below the
    // minimum of 0, and a minimum of 70000 lies above the maximum of 60000.
    fixture.control.SetMaxValue(-5);
    fixture.control.SetMinValue(70000);
    EXPECT_EQ(fixture.control.GetMaxValue(), 60000);
    EXPECT_EQ(fixture.control.GetMinValue(), 0);
    // A value set below the minimum is raised to it, here from -20 to 0.
    fixture.control.SetValue(-20);
    EXPECT_EQ(fixture.control.GetValue(), 0);
    // The descriptor can be read as text but not set; a caller has to use SetValue.
    EXPECT_EQ(fixture.control.SetDescriptor("01:00:00:000"), kStatusUnsupported);
}

TEST(TimeControlTest, OnlySomeFields)
{
    QLineEdit seconds;
    QLineEdit milliseconds;
    // Null stands for a field the control does not have, and its part counts as 0: 12 * 1000 + 5 =
    // 12005.
    CXTimeControl control(nullptr, nullptr, &seconds, &milliseconds);
    seconds.setText("12");
    milliseconds.setText("5");
    EXPECT_EQ(control.GetValue(), 12005);
}

TEST(TimeControlTest, KeysTheFieldsTake)
{
    TimeFixture fixture;
    fixture.control.SetValue(0);
    // The field is emptied first so that the digits typed next count as the user's own. A leftover
    // "00" would be typed over, which is a separate rule checked further down.
    fixture.minutes.setText("");
    QTest::keyClicks(&fixture.minutes, "123");
    EXPECT_EQ(fixture.minutes.text(), "12") << "a field the user filled takes no third digit";
    // The field holds two digits and is full, yet it takes the 4, because the digit replaces the
    // selected text instead of adding to it.
    fixture.minutes.selectAll();
    QTest::keyClicks(&fixture.minutes, "4");
    EXPECT_EQ(fixture.minutes.text(), "4") << "a digit replaces a selection";
    // The "00" a field shows is typed over, whichever place the cursor has.
    for (const int cursor : {0, 1, 2}) {
        // "00" already fills the field, so without this rule the two-digit limit would refuse both
        // keys. The 2 must then join the 4 and not replace it.
        fixture.seconds.setText("00");
        fixture.seconds.setCursorPosition(cursor);
        QTest::keyClicks(&fixture.seconds, "42");
        EXPECT_EQ(fixture.seconds.text(), "42") << cursor;
    }
    // Select all (Ctrl+A) selects the field; the next digit replaces it.
    fixture.milliseconds.setText("250");
    // The cursor starts inside the text with nothing selected, so the full selection checked below
    // can come only from Ctrl+A.
    fixture.milliseconds.setCursorPosition(1);
    QTest::keyClick(&fixture.milliseconds, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fixture.milliseconds.selectedText(), "250");
    QTest::keyClicks(&fixture.milliseconds, "7");
    EXPECT_EQ(fixture.milliseconds.text(), "7");
    fixture.milliseconds.setText("");
    QTest::keyClicks(&fixture.milliseconds, "123a-");
    EXPECT_EQ(fixture.milliseconds.text(), "123") << "letters and signs are refused";
    QTest::keyClick(&fixture.milliseconds, Qt::Key_Backspace);
    EXPECT_EQ(fixture.milliseconds.text(), "12");
    // With "12" in the field, the left arrow puts the cursor between the digits and the 9 goes in
    // there, giving "192". A field with room inserts at the cursor and does not overwrite.
    QTest::keyClick(&fixture.milliseconds, Qt::Key_Left);
    QTest::keyClicks(&fixture.milliseconds, "9");
    EXPECT_EQ(fixture.milliseconds.text(), "192");
}

TEST(RotarySliderTest, PictureNamesAndTurning)
{
    CXRotarySlider knob;
    // The arguments are the base name, the first and last picture numbers and the file type: 1
    // gives ".png" and 0 gives ".jpg".
    knob.SetSliderPictures("knob", 1, 64, 1);
    struct Case {
        double value;
        const char* name;
    };
    // The ends of the range give the first and last pictures. Halfway from 1 to 64 is 32.5, and
    // picture 33 is expected.
    for (const Case& each : {Case{0.0, "knob1.png"}, Case{1.0, "knob64.png"}, Case{0.5, "knob33.png"}}) {
        knob.SetSliderNormValue(each.value);
        EXPECT_EQ(knob.PictureName(), each.name);
        EXPECT_FALSE(knob.HasPicture()) << "not among the resources";
    }
    knob.SetSliderPictures("k", 0, 31, 0);
    // Halfway from 0 to 31 is 15.5, and here the lower picture, 15, is expected, while 0.52 gives
    // 16.12 and so 16. Rounding halves up would miss this case and cutting off the fraction would
    // miss the 33 above, so change the calculation with both in view.
    for (const Case& each : {Case{0.5, "k15.jpg"}, Case{0.49, "k15.jpg"}, Case{0.52, "k16.jpg"}}) {
        knob.SetSliderNormValue(each.value);
        EXPECT_EQ(knob.PictureName(), each.name);
    }
    // An unknown file type returns an error, but the name changes all the same: it loses its
    // extension, while the number stays 16 from the value 0.52.
    EXPECT_EQ(knob.SetSliderPictures("k", 0, 31, 7), kStatusParamErr);
    EXPECT_EQ(knob.PictureName(), "k16");
    // A range whose first and last numbers are both 0 means no pictures. The call succeeds and the
    // name is empty.
    EXPECT_EQ(knob.SetSliderPictures("k", 0, 0, 1), 0);
    EXPECT_EQ(knob.PictureName(), "");

    // The value is set before the listener is added, so the list below holds nothing but values
    // sent by the turning.
    knob.SetSliderNormValue(0.5);
    RecordingReceiver ignored;
    struct Heard : CReceiver {
        std::vector<double> values;
        OSStatus ListenToMessageFromController(std::int32_t, void* inParam) override
        {
            values.push_back(static_cast<const SliderValueMsg*>(inParam)->normValue);
            return 0;
        }
    } heard;
    knob.AddListener(&heard);
    // Three calls give two messages: the first only takes up the starting point and sends nothing.
    // The second raises the value from 0.5 to 0.6 and the third lowers it to 0.58.
    knob.HotSpotAction({10, 10}, {10, 35}, true, 0);
    knob.HotSpotAction({20, 25}, {10, 35}, true, 0);
    knob.HotSpotAction({20, 45}, {10, 35}, true, 0);
    ASSERT_EQ(heard.values.size(), 2u);
    EXPECT_NEAR(heard.values[0], 0.6, 1e-6);
    EXPECT_NEAR(heard.values[1], 0.58, 1e-6);
}

TEST(ColorSwatchTest, DrawsPressesAndPicks)
{
    QWidget host;
    CXColorSwatchControlPrms record;
    record.mValueMessage = 700;
    // Colour parts have 16 bits. 0x8000 is 32768 of 65535, or 127.5 on a scale of 255, and is
    // drawn as 128.
    record.mRed = 0xFFFF;
    record.mGreen = 0x8000;
    record.mBlue = 0;
    CXColorSwatchControl* swatch = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXColorSwatchControl>(&record, QRect(0, 0, 30, 30), &host, &swatch), 0);
    host.show();
    const QImage shown = swatch->grab().toImage();
    // In the 30 by 30 swatch, (3, 3) and (26, 26) lie just inside opposite corners of the colour
    // area; (2, 2) is already outside it and (28, 28) is in the shadow.
    EXPECT_EQ(shown.pixel(3, 3), qRgb(255, 128, 0));
    EXPECT_EQ(shown.pixel(26, 26), qRgb(255, 128, 0));
    EXPECT_EQ(shown.pixel(28, 28), QColor::fromRgbF(0.6f, 0.6f, 0.6f).rgb()) << "the shadow";
    EXPECT_NE(shown.pixel(2, 2), qRgb(255, 128, 0));
    // The button is left pressed on purpose: the move and release sent further down finish this
    // same press. Darkening halves each part, 255 to 127 and 128 to 64.
    SendMouse(swatch, QEvent::MouseButtonPress, {15, 15});
    EXPECT_EQ(swatch->grab().toImage().pixel(15, 15), qRgb(127, 64, 0)) << "darkened while pressed";

    // Answers in place of the modal loop, so the test does not wait for a user. It sets a colour
    // in the dialog and then returns accepted or rejected; the cast relies on the swatch opening a
    // QColorDialog.
    struct PickingRunner : ModalRunner {
        int runs = 0;
        bool confirm = true;
        int RunAppModal(QDialog& ioDialog) override
        {
            ++runs;
            static_cast<QColorDialog&>(ioDialog).setCurrentColor(QColor(0, 0, 255));
            return confirm ? QDialog::Accepted : QDialog::Rejected;
        }
    } runner;
    // The runner is a local object, so it is taken out again with Set(nullptr) before the test
    // ends.
    ModalRunner::Set(&runner);
    struct Heard : CReceiver {
        std::vector<RGBColor> colours;
        OSStatus ListenToMessageFromController(std::int32_t, void* inParam) override
        {
            colours.push_back(*static_cast<const RGBColor*>(inParam));
            return 0;
        }
    } heard;
    swatch->AddListener(&heard);
    SendMouse(swatch, QEvent::MouseMove, {50, 50});
    SendMouse(swatch, QEvent::MouseButtonRelease, {50, 50});
    EXPECT_EQ(runner.runs, 0) << "released outside: no dialog";
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, {15, 15});
    EXPECT_EQ(runner.runs, 1);
    ASSERT_EQ(heard.colours.size(), 1u);
    // The dialog's 8-bit blue of 255 reaches the listener as the full 16-bit 0xFFFF.
    EXPECT_EQ(heard.colours[0], (RGBColor{0, 0, 0xFFFF}));
    runner.confirm = false;
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, {15, 15});
    EXPECT_EQ(heard.colours.size(), 1u) << "a cancelled dialog changes nothing";
    ModalRunner::Set(nullptr);

    // Only red and green in the file: white.
    auto* placeholder = new QWidget(&host);
    // Two of the three colour properties are present. The missing one makes the swatch drop the
    // other two as well, so the result is white and not (100, 200, 0).
    placeholder->setProperty("cxSW_C001", 100);
    placeholder->setProperty("cxSW_C002", 200);
    OSStatus status = -1;
    auto* partial = CXViewCreator::Create<CXColorSwatchControl>(placeholder, nullptr, true, &status);
    ASSERT_NE(partial, nullptr);
    RGBColor colour;
    partial->GetSwatchColor(colour);
    EXPECT_EQ(colour, (RGBColor{65535, 65535, 65535}));
}

TEST(XYControllerTest, BroadcastsTheMotionOfEachStep)
{
    struct Case {
        bool x, y;
        XYMotion first;
        std::size_t motions;
    };
    // The step of 3 right and 3 up gives {3, 3}, since up counts as positive. An axis that is off
    // reports 0. The second step goes 4 to the right only, so with just the vertical axis on it
    // leaves nothing to report and one motion is expected, not two.
    const Case cases[] = {{true, true, {3, 3}, 2}, {false, true, {0, 3}, 1}, {true, false, {3, 0}, 2}};
    for (const Case& each : cases) {
        QWidget window;
        window.resize(100, 100);
        CX_XYController* handle = nullptr;
        ASSERT_EQ(CXViewCreator::Create<CX_XYController>(nullptr, QRect(8, 8, 6, 6), &window, &handle), 0);
        // The last argument makes the handle invisible. It still takes the mouse and sends its
        // messages; only the drawing is left out.
        handle->Initialize(each.x, each.y, false);
        HandleMessages heard(*handle);
        window.show();
        // Window (10, 10) is the handle's (2, 2); the owner moves the handle along.
        SendMouse(handle, QEvent::MouseButtonPress, {2, 2});
        SendMouse(handle, QEvent::MouseMove, {5, -1});
        // The handle does not move itself, so the test does the owner's part: 8 + 3 = 11 and 8 - 3
        // = 5. Positions in the next event are relative to this new place, and (6, 2) becomes (17,
        // 7) in the window.
        handle->move(11, 5);
        SendMouse(handle, QEvent::MouseMove, {6, 2}); // window (17, 7): only to the right
        SendMouse(handle, QEvent::MouseButtonRelease, {6, 2});
        EXPECT_EQ(heard.messages.front(), 801);
        EXPECT_EQ(heard.messages.back(), 802);
        ASSERT_EQ(heard.motions.size(), each.motions);
        EXPECT_EQ(heard.motions[0].horizontal, each.first.horizontal);
        EXPECT_EQ(heard.motions[0].vertical, each.first.vertical);
        // At 20 by 20 the point (10, 10) is the middle of the disc and (10, 1) lies in the ring at
        // its top edge.
        handle->resize(20, 20);
        EXPECT_NE(handle->grab().toImage().pixel(10, 10), qRgb(0x33, 0x33, 0x33)) << "an invisible handle draws nothing";
        handle->MakeItInvisible(false);
        EXPECT_EQ(handle->grab().toImage().pixel(10, 10), qRgb(0x33, 0x33, 0x33)) << "the dark disc";
        EXPECT_EQ(handle->grab().toImage().pixel(10, 1), QColor::fromRgba64(0xBB00, 0xBB00, 0xBB00).rgb()) << "in a light ring";
    }
}

// Tab reaches a handle with an axis on, which then shows the focus frame;
// each arrow along an axis that is on moves it by one point as a one-point
// drag does (first message, the motion, last message), and an arrow along
// an axis that is off, or with a modifier, goes on to the window.
TEST(XYControllerTest, TheArrowsMoveAHandleTabReached)
{
    struct Case {
        bool x, y;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::int32_t> messages;
        XYMotion motion;
    };
    // Up gives +1 and down -1, the same direction as in a drag. Where the message list is empty
    // nothing may be sent, not even 801 or 802, and the motion in that row is not looked at.
    const Case cases[] = {
        {true, true, Qt::Key_Right, {}, {801, 800, 802}, {1, 0}},
        {true, true, Qt::Key_Left, {}, {801, 800, 802}, {-1, 0}},
        {true, true, Qt::Key_Up, {}, {801, 800, 802}, {0, 1}},
        {true, true, Qt::Key_Down, {}, {801, 800, 802}, {0, -1}},
        {false, true, Qt::Key_Right, {}, {}, {}},
        {true, false, Qt::Key_Up, {}, {}, {}},
        {true, true, Qt::Key_Right, Qt::ControlModifier, {}, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.key) + (each.x ? " x" : "") + (each.y ? " y" : ""));
        QWidget window;
        window.resize(100, 100);
        // Made before the handle, so it comes first in the Tab order and one Tab from it lands on
        // the handle.
        auto* before = new QLineEdit(&window);
        before->setGeometry(2, 30, 60, 20);
        CX_XYController* handle = nullptr;
        ASSERT_EQ(CXViewCreator::Create<CX_XYController>(nullptr, QRect(8, 8, 12, 12), &window, &handle), 0);
        handle->Initialize(each.x, each.y, true);
        HandleMessages heard(*handle);
        window.show();
        window.activateWindow();
        // A widget has the keyboard focus only while its window is active, so the test waits for
        // that before it sets the focus and presses Tab.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(handle->hasFocus()) << "Tab reaches the handle";
        const QImage focused = handle->grab().toImage();
        // Samples the frame near the left edge at half height, away from the disc in the middle.
        EXPECT_EQ(focused.pixelColor(1, focused.height() / 2).rgb(), window.palette().color(QPalette::Highlight).rgb())
            << "the focus frame";
        QTest::keyClick(handle, each.key, each.modifiers);
        EXPECT_EQ(heard.messages, each.messages);
        if (!each.messages.empty()) {
            ASSERT_EQ(heard.motions.size(), 1u);
            EXPECT_EQ(heard.motions[0].horizontal, each.motion.horizontal);
            EXPECT_EQ(heard.motions[0].vertical, each.motion.vertical);
        }
    }
    CX_XYController fixed;
    fixed.Initialize(false, false, true);
    EXPECT_EQ(fixed.focusPolicy() & Qt::TabFocus, 0) << "a handle with both axes off is not in the Tab round";
}

TEST(TimeControlTest, TheTimeDialogReadsItsFieldsThroughTheControl)
{
    // Fills in the dialog and presses its button in place of a user. The texts are those of the
    // first case in FieldsAndValue, so the same result shows that the dialog applies the control's
    // limits.
    struct FillingRunner : ModalRunner {
        int RunAppModal(QDialog& ioDialog) override
        {
            const char* texts[4] = {"25", "75", "80", "1500"};
            for (int index = 0; index < 4; ++index)
                if (auto* field = ioDialog.findChild<QLineEdit*>(
                        QString("txtI_%1").arg(CXTimeTextInputDLG::kFieldIDs[index])))
                    field->setText(texts[index]);
            // The click ends the dialog and sets its result, which is returned as a real modal run
            // would return it.
            ioDialog.findChild<QAbstractButton*>("cxDL_1000")->click();
            return ioDialog.result();
        }
    } runner;
    ModalRunner::Set(&runner);
    std::int32_t time = 0;
    EXPECT_EQ(CXTimeTextInputDLG::ExecuteDialog(time, QPointF()), 1);
    ModalRunner::Set(nullptr);
    EXPECT_EQ(time, Ms(24, 59, 59, 999));
}
