// The numeric fields: drags counted in tracking steps, arrows and press
// buttons with the tick clock, typed entry through the number dialog, and
// the texts of the floating-point, multi-format and maximum-text fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <cstdio>
#include <memory>
#include <string>

#include <QLineEdit>
#include <QToolButton>
#include <QTest>

#include "CAppTextTraits.h"
#include "CVLMATextTraits.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXLittleArrows.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPressButton.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"
#include "StLocale.h"

namespace {

// Exercises the numeric fields as a user and as the program would: sent mouse events and
// hand-called time-outs stand for drags and held buttons, and a modal runner answers the number
// dialog in place of a person. FieldFixture creates a field in a host window with a listener
// attached, so a test can compare the value, the text shown and the messages broadcast. Time moves
// only where a test advances the tick count or calls a time-out itself, which makes the number of
// steps exact. The runners register themselves globally, so one must exist before the double click
// that opens the dialog.
std::string Printf(const char* inFormat, double inValue)
{
    char text[64];
    std::snprintf(text, sizeof text, inFormat, inValue);
    return text;
}

// Types (or pastes) into the number dialog's field and ends it with a key.
class TypingRunner : public ModalRunner {
public:
    std::string mText;
    std::string mOffered; // the field's text as the dialog opened
    // Pasting puts the whole text in at once without key events, so characters refused at the
    // keyboard can still reach the field and the parsing of the entry is tested.
    bool mPaste = false;
    Qt::Key mKey = Qt::Key_Return;
    int mRuns = 0;
    TypingRunner() { ModalRunner::Set(this); }
    ~TypingRunner() override { ModalRunner::Set(nullptr); }
    // The global registration holds this object's address, so a copy would unregister the runner
    // when it is destroyed.
    TypingRunner(const TypingRunner&) = delete;
    TypingRunner& operator=(const TypingRunner&) = delete;
    // Runs no event loop: the dialog is shown, filled and ended by one key, and its result is read
    // straight away. Return and Enter are meant to accept, Escape to reject.
    int RunAppModal(QDialog& ioDialog) override
    {
        ++mRuns;
        ioDialog.show();
        auto* field = ioDialog.findChild<QLineEdit*>();
        if (field == nullptr)
            return QDialog::Rejected;
        // Read before the text is replaced, so a test can check what the dialog offered.
        mOffered = field->text().toStdString();
        // With everything selected the new text replaces the old. Typing an empty text sends no
        // key and leaves the offered text in place, whereas pasting an empty text would delete it.
        field->selectAll();
        if (mPaste)
            field->insert(QString::fromStdString(mText));
        else
            QTest::keyClicks(field, QString::fromStdString(mText));
        QTest::keyClick(field, mKey);
        return ioDialog.result();
    }
};

// A host window with one field of a class, editing mode 1, value message 600.
template <typename T> class FieldFixture {
public:
    explicit FieldFixture(std::int32_t inEditing = 1)
    {
        typename T::Prms record;
        record.mValueMessage = 600;
        record.mEditingKind = inEditing;
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(CXViewCreator::Create<T>(&record, QRect(10, 10, 60, 20), &mHost, &mField), 0);
        mField->AddListener(&mHeard);
        mHost.resize(200, 100);
        mHost.show();
    }
    QWidget mHost;
    T* mField = nullptr;
    RecordingReceiver mHeard;
};

} // namespace

TEST(EditFieldTest, DragStepsByDistanceAtEveryTrackingStep)
{
    // The step is the signed change expected from one tracking step, for a distance in points;
    // upwards is positive. In the table a distance of 21 is still in the first band and gives 1,
    // while 22 opens the second and gives 5. The quadratic form gives 0.05 x 10 x 10 = 5 and,
    // downwards, 0.05 x 20 x 20 = 20 with the sign put back.
    struct Case {
        bool quadratic;
        int distance;
        std::int32_t step;
    };
    // Range 200: bands of 22 points; quadratic 0.05 x d^2.
    const Case cases[] = {{false, 30, 5},  {false, 21, 1},   {false, 22, 5},  {false, -30, -5},
                          {false, 200, 500}, {true, 10, 5},  {true, -20, -20}, {false, 0, 0}};
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.distance) + (each.quadratic ? " quadratic" : " table"));
        TestClock clock;
        FieldFixture<CXEditNumCntrl> fixture;
        CXEditNumCntrl* field = fixture.mField;
        field->Initialize(200, each.quadratic, 0.02);
        const QPointF centre(30, 10);
        SendMouse(field, QEvent::MouseButtonPress, centre);
        // A press alone must not count as a drag, however many time-outs pass.
        for (int rest = 0; rest < 3; ++rest)
            field->TrackingTimeOut();
        EXPECT_EQ(field->GetValue(), 0) << "nothing changes before the pointer moves";
        // y grows downwards, so the distance is subtracted to move the pointer up. The move itself
        // makes the first step.
        SendMouse(field, QEvent::MouseMove, centre - QPointF(0, each.distance));
        for (int step = 1; step < 10; ++step)
            field->TrackingTimeOut(); // the pointer rests: the time-out steps on
        SendMouse(field, QEvent::MouseButtonRelease, centre - QPointF(0, each.distance));
        // The release is one more step at the same place.
        EXPECT_EQ(field->GetValue(), 11 * each.step);
        // A step of zero changes nothing and so sends no message; otherwise there is one message
        // for each step.
        ASSERT_EQ(fixture.mHeard.mMessages.size(), each.step == 0 ? 0u : 11u);
        for (std::size_t index = 0; index < fixture.mHeard.mMessages.size(); ++index) {
            EXPECT_EQ(fixture.mHeard.mMessages[index].first, 600);
            // Each message carries the running value, for a distance of 30 the series 5, 10, 15 up
            // to 55, and not the size of the step.
            EXPECT_EQ(fixture.mHeard.mMessages[index].second, static_cast<std::int32_t>(index + 1) * each.step);
        }
        EXPECT_EQ(field->GetShownCursorID(), 0) << "the arrow is back after the release";
    }
}

TEST(EditFieldTest, QuadraticSmallDistanceTruncatesTowardZero)
{
    FieldFixture<CXEditNumCntrl> fixture;
    CXEditNumCntrl* field = fixture.mField;
    field->Initialize(200, true, 0.02);
    // The negative start shows the direction of the cut: -10 + 0.45 is -9.55, which becomes -9
    // toward zero. Rounding down or to the nearest would leave -10.
    field->SetValue(-10, false);
    SendMouse(field, QEvent::MouseButtonPress, {30, 10});
    SendMouse(field, QEvent::MouseMove, {30, 7}); // 3 points: 0.45 per step
    EXPECT_EQ(field->GetValue(), -9);
    EXPECT_EQ(field->GetShownCursorID(), 1517);
    SendMouse(field, QEvent::MouseButtonRelease, {30, 7});
}

TEST(EditFieldTest, TypedEntryThroughTheDialog)
{
    // Covers both ways in: pasted text is read up to the first character that does not fit, so
    // "12abc" gives 12 and "abc" gives 0, while typed keys are filtered one by one, so "1x2." also
    // gives 12. Escape keeps the old value and sends nothing.
    struct Case {
        const char* typed;
        bool pasted;
        Qt::Key key;
        std::int32_t value;
        std::size_t broadcasts;
    };
    const Case cases[] = {{"-12", false, Qt::Key_Return, -12, 1},
                          {"12abc", true, Qt::Key_Return, 12, 1},
                          {"1x2.", false, Qt::Key_Enter, 12, 1}, // letters and the point are refused
                          {"99", false, Qt::Key_Escape, 7, 0},
                          {"abc", true, Qt::Key_Return, 0, 1}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed);
        FieldFixture<CXEditNumCntrl> fixture;
        // Starting at 7 makes a cancelled entry distinguishable from one read as 0.
        fixture.mField->SetValue(7, false);
        TypingRunner runner;
        runner.mText = each.typed;
        runner.mPaste = each.pasted;
        runner.mKey = each.key;
        QTest::mouseDClick(fixture.mField, Qt::LeftButton, Qt::NoModifier, {30, 10});
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_EQ(fixture.mField->GetValue(), each.value);
        EXPECT_EQ(fixture.mField->DisplayText(), std::to_string(each.value));
        EXPECT_EQ(fixture.mHeard.mMessages.size(), each.broadcasts);
    }
}

TEST(EditFieldTest, EditingModesDecideWhatAClickDoes)
{
    struct Case {
        std::int32_t mode;
        bool drags;
        bool dialog;
    };
    // Mode 0 allows neither, 1 both, 2 only the drag and 3 only the dialog.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.mode);
        FieldFixture<CXEditNumCntrl> fixture(each.mode);
        CXEditNumCntrl* field = fixture.mField;
        ImmediateModalRunner runner;
        SendMouse(field, QEvent::MouseButtonPress, {30, 10});
        SendMouse(field, QEvent::MouseMove, {30, -20});
        SendMouse(field, QEvent::MouseButtonRelease, {30, -20});
        // Only whether the value moved matters here; the size of the steps is checked in the drag
        // test.
        EXPECT_EQ(field->GetValue() != 0, each.drags);
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, {30, 10});
        EXPECT_EQ(runner.mRuns, each.dialog ? 1 : 0);
        // A field that cannot be edited reports the click itself, with a message of its own in
        // place of the value message 600.
        if (each.mode == 0) {
            ASSERT_FALSE(fixture.mHeard.mMessages.empty());
            EXPECT_EQ(fixture.mHeard.mMessages.front().first, kMsgEditNumClicked);
        }
    }
}

TEST(EditFieldTest, RangeAndSpecialTexts)
{
    FieldFixture<CXEditNumCntrl> fixture;
    CXEditNumCntrl* field = fixture.mField;
    EXPECT_EQ(field->DisplayText(), "0");
    field->SetMinMax(0, 100);
    field->SetValue(50, false);
    field->SetValue(500, false);
    EXPECT_EQ(field->GetValue(), 100);
    EXPECT_EQ(field->DisplayText(), "100");
    field->UseMaxValueSpecialStr(true, "ALL");
    // The value leaves the maximum and comes back, so the text is written anew with the special
    // string switched on.
    field->SetValue(50, false);
    field->SetValue(100, false);
    EXPECT_EQ(field->DisplayText(), "ALL");
    field->SetValue(5, false);
    // The text is set apart from the value, which stays 5. Raising the minimum to 10 then lifts
    // the value and must overwrite that text.
    field->SetText("typed");
    field->SetMinimum(10);
    EXPECT_EQ(field->GetValue(), 10);
    EXPECT_EQ(field->DisplayText(), "10") << "the text is written again";
    EXPECT_TRUE(fixture.mHeard.mMessages.empty()) << "values the program sets are not broadcast";
}

TEST(EditFieldTest, PressButtonsRepeatAfterHalfASecondOfTicks)
{
    TestClock clock;
    FieldFixture<CXEditNumCntrl> fixture;
    CXPressButtonPrms record;
    CXPressButton* up = nullptr;
    CXPressButton* down = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXPressButton>(&record, QRect(80, 10, 14, 10), &fixture.mHost, &up), 0);
    ASSERT_EQ(CXViewCreator::Create<CXPressButton>(&record, QRect(80, 20, 14, 10), &fixture.mHost, &down), 0);
    // The pair is refused when one button is missing; the call with both then succeeds.
    EXPECT_EQ(fixture.mField->SetUpDwArrowsControl(nullptr, down), kErrNilPointer);
    ASSERT_EQ(fixture.mField->SetUpDwArrowsControl(up, down), 0);
    // 0.05 s is three ticks at 60 ticks a second, the amount by which the clock is moved before
    // each time-out below.
    EXPECT_DOUBLE_EQ(up->GetMouseTrackingTimeOut(), 0.05);

    // A short click: one step.
    QTest::mouseClick(up, Qt::LeftButton, Qt::NoModifier, {7, 5});
    EXPECT_EQ(fixture.mField->GetValue(), 1);
    ASSERT_EQ(fixture.mHeard.mMessages.size(), 1u);
    EXPECT_EQ(fixture.mHeard.mMessages[0].second, 1) << "the value message points at the new value";

    // Held for one second (60 ticks) in steps of 0.05 s: ten repeats from 0.5 s on.
    SendMouse(down, QEvent::MouseButtonPress, {7, 5});
    for (int step = 0; step < 20; ++step) {
        // The clock has to move before the time-out is called, since the wait of half a second is
        // measured in ticks and not in calls.
        TestClock::sTicks += 3;
        down->TrackingTimeOut();
    }
    // The short click left 1, the press takes one off at once and the repeats take ten more, so
    // the value is -10. The other ten of the 20 time-outs fall into the initial wait.
    EXPECT_EQ(fixture.mField->GetValue(), 1 - 1 - 10);
    // Off the button the repetition stops, back on it resumes at once.
    SendMouse(down, QEvent::MouseMove, {40, 40});
    // Three more ticks would be enough for another repeat if the pointer were still on the button.
    TestClock::sTicks += 3;
    down->TrackingTimeOut();
    EXPECT_EQ(fixture.mField->GetValue(), -10);
    SendMouse(down, QEvent::MouseMove, {7, 5});
    // The move back onto the button makes the step itself, with no time-out and no new wait of
    // half a second.
    EXPECT_EQ(fixture.mField->GetValue(), -11);
    SendMouse(down, QEvent::MouseButtonRelease, {7, 5});
}

TEST(EditFieldTest, LittleArrowsStepByTheirIncrement)
{
    FieldFixture<CXEditNumCntrl> whole;
    FieldFixture<CXFloatEditCntrl> fraction;
    fraction.mField->SetMinMax(-10.0, 10.0);
    CXLittleArrows arrows;
    CXLittleArrows floatArrows;
    // A null control is refused with an error, and the field can still be coupled afterwards.
    EXPECT_EQ(whole.mField->SetLittleArrowsControl(nullptr), kErrNilPointer);
    ASSERT_EQ(whole.mField->SetLittleArrowsControl(&arrows), 0);
    ASSERT_EQ(fraction.mField->SetLittleArrowsControl(&floatArrows), 0);
    QTest::mouseClick(arrows.GetUpButton(), Qt::LeftButton);
    EXPECT_EQ(whole.mField->GetValue(), 1);
    arrows.SetIncrement(10);
    QTest::mouseClick(arrows.GetDownButton(), Qt::LeftButton);
    // The new increment applies to the next click: 1 - 10 = -9.
    EXPECT_EQ(whole.mField->GetValue(), -9);
    // Trigger steps without a mouse event. A fractional field starts with steps of 0.1, and a
    // factor of 0.5 makes the next step 0.5, so the value goes from 0.1 to 0.6. The comparison is
    // approximate because these fractions have no exact binary form.
    floatArrows.Trigger(CXLittleArrows::kPartUp);
    EXPECT_NEAR(fraction.mField->GetDoubleValue(), 0.1, 1e-6);
    fraction.mField->SetIncrementFactor(0.5);
    floatArrows.Trigger(CXLittleArrows::kPartUp);
    EXPECT_NEAR(fraction.mField->GetDoubleValue(), 0.6, 1e-6);
}

// Level and gain readouts round to the digits shown, halves away from zero
// (the C library would give -3.2 for -3.25 and 0.12 for 0.125).
TEST(FloatEditFieldTest, TextsRoundHalvesAwayFromZero)
{
    struct Case {
        double value;
        // The integers are a least number of places: 7 with three gives "007", while 12 with one
        // still shows both digits. With blank set, leading zeros become spaces, even the one
        // before the point, so 0.5 with three places shows as three spaces and ".50".
        std::uint32_t integers, decimals;
        bool sign, blank;
        std::string expected;
    };
    // -3.25 and 0.125 are exact in binary and therefore true halves, so they show the direction of
    // rounding. 99.95 and 0.999 carry into a new digit. -0.001 rounds to zero and must then take a
    // plus, and a value that is not a number is shown as zero.
    const Case cases[] = {
        {-3.25, 1, 1, false, false, "-3.3"},
        {2.05, 1, 2, true, false, "+2.05"},
        {2.5, 3, 2, false, true, "  2.50"},
        {0.5, 3, 2, false, true, "   .50"},
        {0.5, 1, 2, true, false, "+0.50"},
        {-1.25, 1, 2, true, false, "-1.25"},
        {0.125, 1, 2, false, false, "0.13"},
        {-6.0205, 1, 1, true, false, "-6.0"},
        {99.95, 1, 1, false, false, "100.0"},
        {12.0, 1, 2, true, false, "+12.00"},
        {0.999, 1, 2, true, false, "+1.00"},
        {-0.001, 1, 2, true, false, "+0.00"},
        {7.0, 3, 0, false, false, "007"},
        {std::nan(""), 1, 2, true, false, "+0.00"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(CXFloatEditCntrl::Format(each.value, each.integers, each.decimals, each.sign, each.blank),
                  each.expected)
            << each.value;
}

// Under a locale with a decimal comma (Qt hands the user's locale to the C
// library) the fields still show a point, the number dialog offers the value
// with a point, and what is typed there, with a point or the keypad's comma,
// reaches the field whole.
TEST(FloatEditFieldTest, NumbersKeepThePointInACommaLocale)
{
    // Held for the whole test, since the formatting, the dialog's text and the parsing of the
    // entry must all be checked under the comma locale. Where no such locale can be set there is
    // nothing to check.
    const StLocale locale = StLocale::DecimalComma();
    if (!locale.IsSet())
        GTEST_SKIP() << "no locale with a decimal comma is generated on this machine";
    EXPECT_EQ(CXFloatEditCntrl::Format(-3.25, 1, 1, false, false), "-3.3");
    EXPECT_EQ(CXFloatEditCntrl::Format(0.5, 3, 2, false, true), "   .50");
    EXPECT_EQ(CXFloatEditCntrl::Format(12.0, 1, 2, true, false), "+12.00");

    struct Case {
        const char* typed;
        bool pasted;
        double value;
        const char* shown;
    };
    // Either character serves as the decimal sign, also without a digit before it: "-,25" is
    // -0.25. Reading stops at a second one, so "1,2,3" gives 1.2.
    const Case cases[] = {
        {"2.5", false, 2.5, "+2.50"},  {"2,5", false, 2.5, "+2.50"},  {"-0.75", false, -0.75, "-0.75"},
        {"-,25", true, -0.25, "-0.25"}, {"1,2,3", true, 1.2, "+1.20"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed);
        FieldFixture<CXFloatEditCntrl> fixture;
        CXFloatEditCntrl* field = fixture.mField;
        field->Initialize(1, 2, true, false, 200, false, 0.02);
        field->SetMinMax(-10.0, 10.0);
        field->SetValue(1.5, false);
        EXPECT_EQ(field->DisplayText(), "+1.50");
        TypingRunner runner;
        runner.mText = each.typed;
        runner.mPaste = each.pasted;
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, {30, 10});
        EXPECT_EQ(runner.mRuns, 1);
        // The dialog offers the plain number with six decimals and not the "+1.50" on the field.
        EXPECT_EQ(runner.mOffered, "1.500000");
        EXPECT_DOUBLE_EQ(field->GetDoubleValue(), each.value);
        EXPECT_EQ(field->DisplayText(), each.shown);
    }

    // The thousandths text is built by another class, so it needs its own check for the point.
    FieldFixture<CXMultiEditNumCntrl> thousandths;
    thousandths.mField->SetDisplayMode(1);
    thousandths.mField->SetValue(1500, false);
    EXPECT_EQ(thousandths.mField->DisplayText(), "1.500");
}

TEST(FloatEditFieldTest, EveryChangeIsBroadcastOnceAsAFloat)
{
    FieldFixture<CXFloatEditCntrl> fixture;
    CXFloatEditCntrl* field = fixture.mField;
    EXPECT_EQ(field->DisplayText(), "+0.00");
    // Reads the message's parameter as a pointer to a float and copies the value while the call
    // lasts. When setBack is set it changes the field from inside the broadcast, as a receiver
    // correcting a value might.
    struct FloatHeard : CReceiver {
        std::vector<float> values;
        CXFloatEditCntrl* setBack = nullptr;
        OSStatus ListenToMessageFromController(std::int32_t, void* inParam) override
        {
            values.push_back(*static_cast<const float*>(inParam));
            if (setBack != nullptr)
                setBack->SetValue(1.0, true); // a receiver setting it back does not recurse
            return 0;
        }
    } heard;
    field->AddListener(&heard);
    field->Initialize(1, 1, false, false, 200, true, 0.02);
    field->SetMinMax(-96.0, 6.0);
    // Drops whatever the setup calls sent, so that the counts below start from zero.
    heard.values.clear();
    field->SetValue(-3.25, false);
    EXPECT_EQ(field->GetDoubleValue(), -3.25);
    EXPECT_EQ(field->DisplayText(), "-3.3") << "shown rounded, kept exact";
    // The false passed to SetValue does not keep this field silent, unlike the whole-number field,
    // where the same argument sends nothing.
    ASSERT_EQ(heard.values.size(), 1u);
    EXPECT_EQ(heard.values[0], -3.25f);
    heard.setBack = field;
    field->SetValue(2.0, false);
    // One more value is heard although the receiver called SetValue from within, and the field
    // ends at 2.0, not at the receiver's 1.0.
    EXPECT_EQ(heard.values.size(), 2u);
    EXPECT_EQ(field->GetDoubleValue(), 2.0);
    heard.setBack = nullptr;
    field->SetValue(-2.7, false);
    // The whole-number reading is cut toward zero: -2.7 gives -2, not -3.
    EXPECT_EQ(field->GetValue(), -2);
    field->SetNumOfDecDigit(3);
    EXPECT_EQ(field->DisplayText(), "-2.7") << "the new decimals show from the next change on";
    // What is not a number, or too large for a field, leaves the value.
    for (const double refused : {std::nan(""), 1e300, -std::numeric_limits<double>::infinity()}) {
        // 1e300 is a valid double but far beyond what a float can hold. Refusal means the value is
        // not even clamped to the range of -96 to 6.
        field->SetValue(refused, true);
        EXPECT_EQ(field->GetDoubleValue(), -2.7) << refused;
        EXPECT_EQ(field->DisplayText(), "-2.7") << refused;
    }
    // The three are -3.25, 2.0 and -2.7.
    EXPECT_EQ(heard.values.size(), 3u) << "a refused value is not broadcast";
}

TEST(FloatEditFieldTest, RangeStepsInOrder)
{
    FieldFixture<CXFloatEditCntrl> fixture;
    CXFloatEditCntrl* field = fixture.mField;
    field->SetMinMax(10.0, 20.0);
    // Setting the range does not bring the value into it: 0.0 stays below the new minimum of 10
    // until the next SetValue, which clamps even the same 0.0 to 10.
    EXPECT_EQ(field->GetDoubleValue(), 0.0) << "the minimum clamps against the old maximum";
    field->SetValue(0.0, false);
    EXPECT_EQ(field->GetDoubleValue(), 10.0);
}

TEST(FloatEditFieldTest, DragStepsAreDividedByTheDecimals)
{
    FieldFixture<CXFloatEditCntrl> fixture;
    CXFloatEditCntrl* field = fixture.mField;
    field->Initialize(1, 2, true, false, 200, false, 0.02);
    field->SetMinMax(-100.0, 100.0);
    SendMouse(field, QEvent::MouseButtonPress, {30, 10});
    SendMouse(field, QEvent::MouseMove, {30, -20});
    SendMouse(field, QEvent::MouseButtonRelease, {30, -20});
    // 30 points are worth 5 in the step table, once for the move and once for the release. Two
    // decimals divide by 100, so 10 steps become 0.10.
    EXPECT_NEAR(field->GetDoubleValue(), 0.1, 1e-6);
    EXPECT_EQ(field->DisplayText(), "+0.10");
}

TEST(MultiEditFieldTest, DisplayModes)
{
    FieldFixture<CXMultiEditNumCntrl> fixture;
    CXMultiEditNumCntrl* field = fixture.mField;
    EXPECT_EQ(field->DisplayText(), "00:00:00:000");
    // 3723004 thousandths are 1 x 3600000 + 2 x 60000 + 3 x 1000 + 4, one hour, two minutes, three
    // seconds and four thousandths.
    field->SetValue(3723004, false);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d:%03d", 1, 2, 3, 4);
    EXPECT_EQ(field->DisplayText(), expected);
    field->SetValue(25 * 3600000, false);
    // The hours do not wrap at 24.
    EXPECT_EQ(field->DisplayText(), "25:00:00:000");
    field->SetValue(-5, false);
    EXPECT_EQ(field->DisplayText(), "00:00:00:000");
    // The time format shows a negative value as zero, but the field keeps it, and the thousandths
    // format below shows it with its sign.
    EXPECT_EQ(field->GetValue(), -5);
    field->SetDisplayMode(1);
    EXPECT_EQ(field->DisplayText(), Printf("%0.3lf", -0.005));
    field->SetValue(1500, false);
    EXPECT_EQ(field->DisplayText(), "1.500");
    field->SetValue(61000, false);
    field->SetDisplayMode(0);
    EXPECT_EQ(field->DisplayText(), "61000");
    // 7 stands for a mode number other than 0 and 1; the text stays the plain number that mode 0
    // wrote.
    field->SetDisplayMode(7);
    EXPECT_EQ(field->DisplayText(), "61000");
}

TEST(MultiEditFieldTest, ThousandthsDialogTruncates)
{
    // The decimal typed is cut after the third digit; a number whose binary
    // double lies just below it (1.001, 0.35) still names its own thousandth,
    // and the text the dialog offers, given back, keeps the value.
    const struct {
        // Each case starts from this value in thousandths and ends at the expected one. 2.0009 is
        // cut to 2000 and -0.0055 to -5, toward zero. 1.001 times 1000 comes out just under 1001
        // in binary, so a bare cut would give 1000. 86399999 is the last thousandth of a day.
        std::int32_t value;
        const char* typed; // empty: the dialog's own text, confirmed as offered
        std::int32_t expected;
    } cases[] = {
        {0, "2.0009", 2000}, {0, "1.001", 1001}, {0, "0.35", 350},    {0, "-0.0055", -5},
        {1001, "", 1001},    {350, "", 350},     {4097, "", 4097},    {86399999, "", 86399999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " from " + std::to_string(c.value));
        FieldFixture<CXMultiEditNumCntrl> fixture;
        // The range is widened first, or the negative result and the largest value could be
        // clamped.
        fixture.mField->SetMinimum(-1000);
        fixture.mField->SetMaximum(100000000);
        fixture.mField->SetValue(c.value, false);
        fixture.mField->SetDisplayMode(1);
        TypingRunner runner;
        runner.mText = c.typed;
        // An empty text must go the typing way, which sends no key; pasting it would clear the
        // text the dialog offered.
        runner.mPaste = c.typed[0] != '\0';
        QTest::mouseDClick(fixture.mField, Qt::LeftButton, Qt::NoModifier, {30, 10});
        EXPECT_EQ(runner.mRuns, 1);
        EXPECT_EQ(fixture.mField->GetValue(), c.expected);
        EXPECT_EQ(fixture.mField->DisplayText(), Printf("%0.3lf", c.expected / 1000.0));
    }
}

// With a range of 1 to 17 the one-argument form goes round: 18 becomes 1 and 0 becomes 17. The
// maximum is shown as a word.
TEST(MaxTextFieldTest, OneArgumentSetValueWraps)
{
    FieldFixture<CXEditCntrlWMaxValueSTR> fixture;
    CXEditCntrlWMaxValueSTR* field = fixture.mField;
    field->SetMinMax(1, 17);
    field->SetValue(17);
    EXPECT_EQ(field->DisplayText(), "MAX");
    field->SetValue(18);
    EXPECT_EQ(field->GetValue(), 1);
    EXPECT_EQ(field->DisplayText(), "1");
    field->SetValue(0);
    EXPECT_EQ(field->GetValue(), 17);
    EXPECT_EQ(field->DisplayText(), "MAX");
    // A drag clamps and shows the number.
    field->SetValue(16);
    field->Initialize(200, false, 0.02);
    SendMouse(field, QEvent::MouseButtonPress, {30, 10});
    SendMouse(field, QEvent::MouseMove, {30, -20});
    SendMouse(field, QEvent::MouseButtonRelease, {30, -20});
    // The drag adds 5 to 16 on the move and again on the release. Both pass the maximum and stop
    // at 17, where going round would have led back to the low end; the text is the number, not
    // "MAX".
    EXPECT_EQ(field->GetValue(), 17);
    EXPECT_EQ(field->DisplayText(), "17");
}

TEST(MaxTextFieldTest, NotEditableSendsNothing)
{
    // Editing mode 0, in which the plain whole-number field would send its click message, is
    // silent in this class.
    FieldFixture<CXEditCntrlWMaxValueSTR> fixture(0);
    QTest::mouseClick(fixture.mField, Qt::LeftButton, Qt::NoModifier, {30, 10});
    EXPECT_TRUE(fixture.mHeard.mMessages.empty());
}

TEST(FloatEditFieldTest, DigitsSitInsideTheBorder)
{
    // The traits are a single shared instance, so one is assigned only if no other has been set.
    if (CAppTextTraits::GetCAppTextTraits() == nullptr)
        CAppTextTraits::AssignCAppTextTraitsStaticInstance(new CVLMATextTraits);
    // As the meters' readouts and the gain fields: style 140, offset 2, 16 high.
    QWidget host;
    const CXFloatEditCntrlPrms record(0, "", 140, 2, 0, 0);
    CXFloatEditCntrl* field = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXFloatEditCntrl>(&record, QRect(0, 0, 44, 16), &host, &field), 0);
    field->Initialize(1, 1, false, false, 200, true, 0.02);
    field->SetMinMax(-96.0, 6.0);
    field->SetValue(-6.0, false);
    // grab renders the widget into an image without the host being shown, so the drawing can be
    // checked pixel by pixel.
    const QImage shown = field->grab().toImage();
    int inked = 0;
    // Three columns at each side of the 44 are left out to keep clear of the side borders. Row 14
    // must be the unbroken grey border and row 13 must stay light, so that no digit reaches down
    // to it. Dark pixels are counted in rows 2 to 12 only.
    for (int x = 3; x < 41; ++x) {
        EXPECT_EQ(shown.pixel(x, 14), qRgb(128, 128, 128)) << "the bottom border at " << x;
        EXPECT_GT(qGray(shown.pixel(x, 13)), 200) << "the row above the border at " << x;
        for (int y = 2; y < 13; ++y)
            inked += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    }
    // Without this count an empty field would pass the border checks as well.
    EXPECT_GT(inked, 10) << "the digits are drawn";
}
