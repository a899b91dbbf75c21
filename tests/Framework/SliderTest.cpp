// Sliders: the gain table, standard sliders and slider controllers made from
// the controls panel, message slider steps and drags, picture slider layout,
// and the degenerate sliders that must never divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTest>

#include "CXFloatEditCntrl.h"
#include "CXInterfaceFile.h"
#include "CXMessageSlider.h"
#include "CXPictureSlider.h"
#include "CXStandardSlider.h"
#include "CXStaticTextWrapper.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"
#include "StatusCodes.h"

namespace {

// The eight entries stand 1/7 of the norm range apart, so a norm value times 7 gives the place in
// the table. 0.5 gives 3.5, halfway between -12 and -6, which is -9; 6.5 / 7 lies halfway between
// 0 and 6, which is 3.
constexpr double kGainTable[] = {-96, -48, -24, -12, -6, -3, 0, 6};

// Every SliderValueMsg heard.
class SliderHeard : public CReceiver {
public:
    struct Heard {
        std::int32_t message;
        SliderValueMsg record;
    };
    std::vector<Heard> mHeard;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        // The record is copied, so a test can inspect it after the broadcast has returned. A null
        // parameter is still counted, filled with -1, -1 and 99, and so shows up as a failed
        // expectation and not as a crash.
        mHeard.push_back({inMessage, inParam != nullptr ? *static_cast<const SliderValueMsg*>(inParam)
                                                        : SliderValueMsg{-1, -1, 99}});
        return 0;
    }
};

// Each test gets a freshly loaded and shown panel, so controls changed by one test do not carry
// over to the next.
class ControlsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts at -1, so a Load that does not write its status fails the assertion below.
        OSStatus status = -1;
        mTop.reset(CXInterfaceFile::Load("Framework", "Controls", nullptr, &status));
        ASSERT_EQ(status, 0);
        mTop->show();
    }
    // Finds the placeholder by its ID and hands it to the view creator. A missing one is recorded
    // with EXPECT, since ASSERT cannot be used in a function that returns a value, and gives null;
    // callers therefore assert on the result before using it.
    template <typename T> T* Make(const ControlID& inID)
    {
        QWidget* placeholder = CXView::FindHIViewByID(mTop.get(), inID);
        EXPECT_NE(placeholder, nullptr) << inID.ToString();
        return placeholder != nullptr ? CXViewCreator::Create<T>(placeholder) : nullptr;
    }
    std::unique_ptr<QWidget> mTop;
    SliderHeard mHeard;
};

// A slider heard by inHeard: message 1 its value, 2 a drag's start, 3 its
// end; its default 0.25.
void SetUpDragSlider(CXMessageSlider& ioSlider, SliderHeard& ioHeard, bool inElastic)
{
    ioSlider.resize(20, 100);
    ioSlider.AddListener(&ioHeard);
    ioSlider.SetValueMessage(1);
    ioSlider.SetStartDragValueMessage(2);
    ioSlider.SetEndDragValueMessage(3);
    ioSlider.SetDefaultNormValue(0.25);
    ioSlider.SetElastic(inElastic);
}

} // namespace

TEST(SliderLogicTest, GainTableMapsBothWays)
{
    CXMessageSlider slider;
    ASSERT_EQ(slider.SetTable(kGainTable, 8), 0);
    struct Case {
        double norm, table;
    };
    const Case cases[] = {{0.5, -9.0}, {1.0, 6.0}, {0.0, -96.0}, {6.5 / 7.0, 3.0}};
    for (const Case& each : cases) {
        EXPECT_NEAR(slider.Norm2TableValue(each.norm), each.table, 1e-9);
        EXPECT_NEAR(slider.TableValue2Norm(each.table), each.norm, 1e-9);
    }
    EXPECT_EQ(slider.TableValue2Norm(-200.0), 0.0);
    EXPECT_EQ(slider.TableValue2Norm(10.0), 1.0);
    EXPECT_EQ(slider.SetSliderNormValue(1.5), 0);
    EXPECT_EQ(slider.GetSliderNormValue(), 1.0);
    // The slider holds 1 at this point, so the 0 expected next shows that NaN is replaced and not
    // merely ignored.
    slider.SetSliderNormValue(std::nan(""));
    EXPECT_EQ(slider.GetSliderNormValue(), 0.0);
}

TEST_F(ControlsPanel, StandardSliderFromItsPlaceholder)
{
    auto* slider = Make<CXStandardSlider>({TypeCode("stSL"), 110});
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->GetSystemSlider(), nullptr);
    EXPECT_EQ(slider->GetSystemSlider()->maximum(), 700);
    EXPECT_EQ(slider->GetSystemSlider()->tickPosition(), QSlider::TicksBelow);
    slider->AddListener(&mHeard);
    slider->SetValueMessage(4400);
    // The display is attached before the table is set, so SetTable has to pass the table's ends on
    // to it. The 1 gives one decimal, as in -9.0.
    ASSERT_EQ(slider->SetValueDisplay(1, 111), 0);
    slider->SetTable(kGainTable, 8);
    auto* display = dynamic_cast<CXFloatEditCntrl*>(slider->GetValueDisplay());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetMinimumValue(), -96.0);
    EXPECT_EQ(display->GetMaximumValue(), 6.0);
    slider->SetSliderTableValue(-9.0);
    EXPECT_NEAR(slider->GetSliderNormValue(), 0.5, 1e-12);
    EXPECT_EQ(slider->GetSystemSlider()->value(), 350);
    EXPECT_EQ(display->DisplayText(), "-9.0");
    EXPECT_TRUE(mHeard.mHeard.empty()) << "a value the owner sets is not reported";

    // A drag of the system slider reports its positions and moves nothing.
    QSlider* system = slider->GetSystemSlider();
    // One page step takes the system slider from 350 to 360. 360 / 700 * 7 is 3.6, so the reported
    // table value is -12 + 0.6 * 6 = -8.4.
    system->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(mHeard.mHeard.size(), 1u);
    EXPECT_EQ(mHeard.mHeard[0].message, 4400);
    EXPECT_NEAR(mHeard.mHeard[0].record.normValue, 360.0 / 700.0, 1e-12);
    EXPECT_NEAR(mHeard.mHeard[0].record.tableValue, slider->Norm2TableValue(360.0 / 700.0), 1e-12);
    EXPECT_EQ(mHeard.mHeard[0].record.step, 0u);
    const double middle = system->width() / 2.0;
    // How many positions the system slider reports for these two moves depends on its style, so
    // the check asks only for more than the one record already there.
    SendMouse(system, QEvent::MouseButtonPress, {middle, 12});
    SendMouse(system, QEvent::MouseMove, {middle + 20, 12});
    SendMouse(system, QEvent::MouseMove, {middle + 40, 12});
    SendMouse(system, QEvent::MouseButtonRelease, {middle + 40, 12});
    EXPECT_GT(mHeard.mHeard.size(), 1u) << "the drag broadcasts";
    EXPECT_NEAR(slider->GetSliderNormValue(), 0.5, 1e-12) << "until the owner sets the value";

    // Typing 3 into the display moves the slider and reports it.
    mHeard.mHeard.clear();
    // Unlike a drag, a typed value changes the slider's own value without the owner. The single
    // record expected also shows that moving the slider in answer does not set off a second
    // broadcast.
    display->SetValue(3.0, false);
    EXPECT_NEAR(slider->GetSliderNormValue(), 6.5 / 7.0, 1e-12);
    ASSERT_EQ(mHeard.mHeard.size(), 1u);
    EXPECT_NEAR(mHeard.mHeard[0].record.normValue, 6.5 / 7.0, 1e-12);
    EXPECT_NEAR(mHeard.mHeard[0].record.tableValue, 3.0, 1e-12);

    EXPECT_EQ(slider->SetNumOfDecDigit(2), 0);
    EXPECT_EQ(slider->SetValueDisplay(3, 111), kStatusBadArgument);
    EXPECT_EQ(slider->SetValueDisplay(1, 0), 0);
}

TEST_F(ControlsPanel, IntegerDisplayAndItsErrors)
{
    CXMessageSlider bare;
    EXPECT_EQ(bare.SetNumOfDecDigit(2), kStatusMissingObject);
    auto* field = Make<CXEditNumCntrl>({TypeCode("Enct"), 100});
    ASSERT_NE(field, nullptr);
    bare.SetTable(kGainTable, 8);
    // The table is already in place here, so attaching the field must itself copy the ends -96 and
    // 6 into its limits.
    ASSERT_EQ(bare.SetValueDisplay(0, field), 0);
    EXPECT_EQ(field->GetMinimum(), -96);
    EXPECT_EQ(field->GetMaximum(), 6);
    // An integer field takes no decimals. The status differs from the one for a missing display,
    // so a caller can tell the two apart.
    EXPECT_EQ(bare.SetNumOfDecDigit(2), -3028);
}

TEST_F(ControlsPanel, SliderControllerWrapsTheFilesSlider)
{
    auto* system = qobject_cast<QSlider*>(CXView::FindHIViewByID(mTop.get(), {TypeCode("ctrW"), 210}));
    ASSERT_NE(system, nullptr);
    auto controller = std::make_unique<CXSliderController>(system);
    controller->AddListener(&mHeard);
    // SliderNoAction emits the action signal without changing the position, so setValue and the
    // action together yield one record, for position 50.
    system->setValue(50);
    system->triggerAction(QAbstractSlider::SliderNoAction);
    ASSERT_EQ(mHeard.mHeard.size(), 1u);
    EXPECT_EQ(mHeard.mHeard[0].message, 4501);
    EXPECT_EQ(mHeard.mHeard[0].record.normValue, 0.25);
    // The value message doubles as the command ID. HandleCommand then claims 4500 when it comes
    // from a control and declines the same command from a menu.
    controller->SetValueMessage(4500);
    EXPECT_EQ(controller->GetControlCommandID(), 4500u);
    EXPECT_TRUE(controller->HandleCommand({CXControlWrapper::kCommandFromControl, 4500, nullptr}));
    EXPECT_FALSE(controller->HandleCommand({CXControlWrapper::kCommandFromMenu, 4500, nullptr}));
    EXPECT_EQ(mHeard.mHeard.size(), 1u) << "command events are consumed without a broadcast";
    EXPECT_EQ(controller->SetValueDisplay(0, static_cast<QWidget*>(nullptr)), kErrNilPointer);
    EXPECT_EQ(controller->SetValueDisplay(2, system), 0);
    controller->SetSliderNormValue(0.337);
    EXPECT_EQ(system->value(), 67) << "truncated, not rounded";
    // The QSlider outlives its controller, so the controller must cut its connection when
    // destroyed; otherwise the page step below would call into a deleted object.
    controller.reset();
    system->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(mHeard.mHeard.size(), 1u) << "a drag after the controller is gone reaches nothing";
}

TEST(MessageSliderTest, FiveSteps)
{
    CXMessageSlider slider;
    SliderHeard heard;
    slider.AddListener(&heard);
    slider.SetValueMessage(4410);
    // Steps count from 1, and five of them stand at 0, 0.25, 0.5, 0.75 and 1. 0.6 lies nearest to
    // 0.5, so the report carries step 3 and 0.5, not 0.6.
    slider.SetStepsCount(5);
    EXPECT_EQ(slider.MoveSlider(0.6), 0);
    ASSERT_EQ(heard.mHeard.size(), 1u);
    EXPECT_EQ(heard.mHeard[0].record.step, 3u);
    EXPECT_EQ(heard.mHeard[0].record.normValue, 0.5);
    // A move to another step is reported but not applied: the value stays at 0 until the owner
    // sets it.
    EXPECT_EQ(slider.GetSliderNormValue(), 0.0);
    slider.SetSliderNormValue(0.5);
    // 0.55 still belongs to step 3, the step held, so nothing is broadcast. In this case the
    // slider does take the raw position, without the owner.
    EXPECT_EQ(slider.MoveSlider(0.55), kStatusAlreadyOpen);
    EXPECT_EQ(slider.GetSliderNormValue(), 0.55);
    EXPECT_EQ(slider.MoveSlider(0.7), 0);
    EXPECT_EQ(heard.mHeard.back().record.step, 4u);
    EXPECT_EQ(heard.mHeard.back().record.normValue, 0.75);
    EXPECT_EQ(heard.mHeard.size(), 2u);
    EXPECT_EQ(slider.SetSliderStepValue(7), 0);
    EXPECT_EQ(slider.GetSliderNormValue(), 1.0);
    // Step 7 above was cut to the last step. Step 0 is treated differently: the call returns 0 but
    // the value stays at 1 and does not fall to the first step.
    EXPECT_EQ(slider.SetSliderStepValue(0), 0);
    EXPECT_EQ(slider.GetSliderNormValue(), 1.0);
    slider.SetStepsCount(0);
    EXPECT_EQ(slider.SetSliderStepValue(2), -3026);
    // Without steps the clamped value decides. 1.3 becomes 1, which is already held, so there is
    // nothing to report; from 0.2 the same move is a change.
    slider.SetSliderNormValue(1.0);
    EXPECT_EQ(slider.MoveSlider(1.3), kStatusAlreadyOpen);
    slider.SetSliderNormValue(0.2);
    EXPECT_EQ(slider.MoveSlider(1.3), 0);
    EXPECT_EQ(heard.mHeard.back().record.normValue, 1.0);
}

TEST(MessageSliderTest, DragMessagesDefaultAndElasticReturn)
{
    struct Case {
        bool elastic, flag;
        std::uint32_t modifiers;
        bool returns;
    };
    // An elastic slider returns when the flag and the Meta key disagree: flag set and no key, or
    // flag clear and key held. The last case is not elastic, so it stays although its flag and key
    // match the first.
    const Case cases[] = {{true, true, 0, true},
                          {true, true, kModifierMeta, false},
                          {true, false, 0, false},
                          {true, false, kModifierMeta, true},
                          {false, true, 0, false}};
    for (const Case& each : cases) {
        TestClock clock;
        TestClock::sModifiers = each.modifiers;
        // The flag is static and shared by all message sliders, so each case sets it anew before
        // its slider is used.
        CXMessageSlider::SetModKeyFlag(each.flag);
        CXMessageSlider slider;
        SliderHeard heard;
        SetUpDragSlider(slider, heard, each.elastic);
        slider.SetSliderNormValue(0.8);
        // Pressing and releasing at one point reports no value, although the slider holds 0.8 and
        // the pointer is at the middle. A return adds its value message after the one for the
        // drag's end.
        SendMouse(&slider, QEvent::MouseButtonPress, {10, 50});
        SendMouse(&slider, QEvent::MouseButtonRelease, {10, 50});
        ASSERT_GE(heard.mHeard.size(), 2u);
        EXPECT_EQ(heard.mHeard.front().message, 2);
        EXPECT_EQ(heard.mHeard[1].message, 3);
        EXPECT_EQ(heard.mHeard.size(), each.returns ? 3u : 2u);
        if (each.returns) {
            EXPECT_EQ(heard.mHeard.back().record.normValue, 0.25);
        }
    }
    CXMessageSlider::SetModKeyFlag(true);
    TestClock clock;
    TestClock::sModifiers = kModifierCtrl;
    CXMessageSlider slider;
    slider.resize(20, 100);
    SliderHeard heard;
    slider.AddListener(&heard);
    slider.SetDefaultNormValue(0.25);
    // The default is already held. MoveSlider answers a move to a held value with no broadcast, so
    // a Ctrl-click must not be subject to that rule.
    slider.SetSliderNormValue(0.25);
    SendMouse(&slider, QEvent::MouseButtonPress, {10, 50});
    SendMouse(&slider, QEvent::MouseButtonRelease, {10, 50});
    ASSERT_EQ(heard.mHeard.size(), 1u) << "a Ctrl-click reports the default even when it is held";
    EXPECT_EQ(heard.mHeard[0].record.normValue, 0.25);
}

// The keys of a slider with the focus, each from the middle: the arrows by
// a step (a hundredth without steps), Page Up and Page Down by ten, Home
// and End to the ends, clamped; a key held is a drag, with the drag's
// start and end messages and an elastic slider's return when it is let go.
// A key with a modifier is left to the window.
TEST(MessageSliderTest, KeysMoveByStepsAndAKeyHeldIsADrag)
{
    struct Case {
        std::uint16_t steps;
        Qt::Key key;
        double reported;
    };
    // Five steps put 0.5 at step 3, so an arrow reaches 0.75 or 0.25, and ten steps overshoot and
    // are clamped to 1 or 0. Without steps an arrow changes the value by 0.01 and a page key by
    // 0.1.
    const Case cases[] = {
        {5, Qt::Key_Up, 0.75},       {5, Qt::Key_Right, 0.75}, {5, Qt::Key_Down, 0.25},  {5, Qt::Key_Left, 0.25},
        {5, Qt::Key_PageUp, 1.0},    {5, Qt::Key_PageDown, 0.0}, {5, Qt::Key_Home, 0.0}, {5, Qt::Key_End, 1.0},
        {0, Qt::Key_Up, 0.51},       {0, Qt::Key_Down, 0.49},  {0, Qt::Key_PageUp, 0.6}, {0, Qt::Key_PageDown, 0.4},
    };
    for (const bool elastic : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.steps) + " steps, key " + std::to_string(c.key) +
                         (elastic ? ", elastic" : ""));
            CXMessageSlider slider;
            SliderHeard heard;
            SetUpDragSlider(slider, heard, elastic);
            slider.SetStepsCount(c.steps);
            slider.SetSliderNormValue(0.5);
            EXPECT_EQ(slider.focusPolicy(), Qt::TabFocus);
            QTest::keyPress(&slider, c.key);
            ASSERT_EQ(heard.mHeard.size(), 2u);
            EXPECT_EQ(heard.mHeard[0].message, 2) << "the drag starts";
            EXPECT_EQ(heard.mHeard[1].message, 1);
            EXPECT_NEAR(heard.mHeard[1].record.normValue, c.reported, 1e-9);
            QTest::keyRelease(&slider, c.key);
            ASSERT_GE(heard.mHeard.size(), 3u);
            EXPECT_EQ(heard.mHeard[2].message, 3) << "the drag ends";
            EXPECT_EQ(heard.mHeard.size(), elastic ? 4u : 3u);
            if (elastic) {
                EXPECT_EQ(heard.mHeard.back().record.normValue, 0.25) << "the elastic slider returns";
            }
            QKeyEvent shifted(QEvent::KeyPress, c.key, Qt::ShiftModifier);
            // A new QKeyEvent starts out accepted. It is cleared first, so that a slider which
            // does not touch the event counts as having left it alone.
            shifted.setAccepted(false);
            QApplication::sendEvent(&slider, &shifted);
            EXPECT_FALSE(shifted.isAccepted());
            EXPECT_EQ(heard.mHeard.size(), elastic ? 4u : 3u) << "a key with a modifier moves nothing";
        }
    }
}

TEST(PictureSliderTest, KnobLayoutAndDrag)
{
    QImage base(20, 200, QImage::Format_ARGB32);
    QImage knob(20, 20, QImage::Format_ARGB32);
    base.fill(Qt::darkGray);
    knob.fill(Qt::white);
    CXPictureSlider slider;
    slider.resize(20, 100);
    // The base is 200 rows high and the slider 100, so the pictures shrink by half and the knob is
    // 10 points high. That leaves 90 points of travel, and 0.5 puts the knob's top at 45.
    slider.SetGraphics(base, knob, QImage());
    slider.SetSliderNormValue(0.5);
    slider.AdjustBaseAndSliderRects();
    EXPECT_EQ(slider.GetKnobRect().top(), 45);
    EXPECT_EQ(slider.GetKnobRect().bottom(), 55);
    EXPECT_FLOAT_EQ(slider.GetFactor(), 1.0f / 90.0f);
    // In the picture: rows 45 to 54 are the knob's.
    const QImage shown = slider.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 44), QColor(Qt::darkGray));
    EXPECT_EQ(shown.pixelColor(10, 45), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(10, 54), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(10, 55), QColor(Qt::darkGray));

    SliderHeard heard;
    slider.AddListener(&heard);
    // The press itself reports nothing; the drag is measured from it. From y = 50 to 41 is 9
    // points, and 9 / 90 adds 0.1 to 0.5. The move to 200, far below the slider, is clamped to 0.
    SendMouse(&slider, QEvent::MouseButtonPress, {10, 50});
    SendMouse(&slider, QEvent::MouseMove, {10, 41});
    ASSERT_EQ(heard.mHeard.size(), 1u);
    EXPECT_NEAR(heard.mHeard[0].record.normValue, 0.6, 1e-6) << "9 points up add 0.1";
    SendMouse(&slider, QEvent::MouseMove, {10, 200});
    EXPECT_EQ(heard.mHeard.back().record.normValue, 0.0);
    SendMouse(&slider, QEvent::MouseButtonRelease, {10, 200});

    // Without resizing the knob keeps its 20 points, so the travel drops to 100 - 20 = 80.
    slider.SetResizeSliderFlag(false);
    slider.AdjustBaseAndSliderRects();
    EXPECT_EQ(slider.GetKnobRect().height(), 20);
    EXPECT_FLOAT_EQ(slider.GetFactor(), 1.0f / 80.0f);
}

TEST(PictureSliderTest, HorizontalKnobCentredInPictureUnits)
{
    QImage base(100, 30, QImage::Format_ARGB32);
    QImage knob(10, 10, QImage::Format_ARGB32);
    CXPictureSlider slider;
    slider.SetHorizontal(true);
    slider.SetResizeSliderFlag(false);
    slider.resize(100, 30);
    slider.SetGraphics(base, knob, QImage());
    EXPECT_EQ(slider.GetKnobRect().top(), 10);
    EXPECT_EQ(slider.GetKnobRect().bottom(), 20);
}

TEST(DegenerateSliderTest, NeverDivideByZero)
{
    // A picture slider of no size, and one whose knob fills it.
    QImage base(20, 200, QImage::Format_ARGB32);
    QImage knob(20, 20, QImage::Format_ARGB32);
    // The 20-point knob leaves a travel of 20 - 20 = 0 in the second size and less than 0 in the
    // third. The factor must then be 0, not infinite or negative, so that layout and drags stay
    // finite.
    for (const QSize size : {QSize(0, 0), QSize(20, 20), QSize(20, 10)}) {
        CXPictureSlider slider;
        slider.SetResizeSliderFlag(false);
        slider.resize(size);
        slider.SetGraphics(base, knob, QImage());
        slider.SetSliderNormValue(0.7);
        EXPECT_EQ(slider.GetFactor(), 0.0f);
        EXPECT_TRUE(std::isfinite(slider.GetKnobRect().top()));
        EXPECT_EQ(slider.RefreshSlider(), 0);
        SendMouse(&slider, QEvent::MouseButtonPress, {1, 1});
        SendMouse(&slider, QEvent::MouseMove, {1, 5});
        SendMouse(&slider, QEvent::MouseButtonRelease, {1, 5});
    }
    // A one-step message slider: every position is step 1, at 0.
    CXMessageSlider oneStep;
    SliderHeard heard;
    oneStep.AddListener(&heard);
    oneStep.SetStepsCount(1);
    // Step positions are spaced by one over the count less one, which for a single step would be a
    // division by zero.
    EXPECT_EQ(oneStep.ConvertStepValue(1), 0.0);
    EXPECT_EQ(oneStep.SetSliderStepValue(1), 0);
    EXPECT_EQ(oneStep.GetSliderNormValue(), 0.0);
    // 0.9 falls in step 1, the step held, so it is not reported. The listener has to stay empty,
    // as the standard slider below uses it too and expects exactly one record.
    EXPECT_EQ(oneStep.MoveSlider(0.9), kStatusAlreadyOpen);
    EXPECT_TRUE(heard.mHeard.empty());
    // A standard slider whose minimum equals its maximum reports 0.
    CXStandardSliderPrms record;
    record.mMinimum = record.mMaximum = 50;
    QWidget host;
    CXStandardSlider* slider = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXStandardSlider>(&record, QRect(0, 0, 100, 20), &host, &slider), 0);
    slider->AddListener(&heard);
    slider->SetTableMinValue(-10.0);
    // The norm value would be (50 - 50) / (50 - 50) here. It has to come out as 0, which gives the
    // table's minimum, -10.
    slider->DoTrackAction();
    ASSERT_EQ(heard.mHeard.size(), 1u);
    EXPECT_EQ(heard.mHeard[0].record.normValue, 0.0);
    EXPECT_EQ(heard.mHeard[0].record.tableValue, -10.0);
}

TEST(BadPropertiesTest, AbsurdOrMistypedSliderPropertiesGiveDefaultsOrAStatus)
{
    QWidget host;
    struct Case {
        const char* className;
        const char* property;
        QVariant value;
        OSStatus status;
    };
    // Numbers out of range or with a fraction are accepted with status 0, and so is a picture name
    // that finds nothing. Text in place of a number or a flag is refused with kStatusBadArgument.
    const Case cases[] = {
        {"CXStandardSlider", "stSL_B006", -5, 0},          // negative ticks: none drawn
        {"CXStandardSlider", "stSL_B004", -100, 0},        // maximum below the minimum: an empty range
        {"CXStandardSlider", "stSL_B003", QString("low"), kStatusBadArgument},
        {"CXPictureSlider", "PctS_C004", QString("yes"), kStatusBadArgument},
        {"CXPictureSlider", "PctS_C001", QString("Missing.png"), 0}, // draws nothing
        {"CXRotarySlider", "RotS_C002", -3, 0},
        {"CXColorSwatchControl", "cxSW_C001", 70000, 0},
        {"CXEditNumCntrl", "Enct_D003", 3.5, 0},
        {"CXEditNumCntrl", "TxCT_C004", QString("drag"), kStatusBadArgument},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.property);
        auto* placeholder = new QWidget(&host);
        placeholder->setGeometry(0, 0, 100, 20);
        placeholder->setProperty(each.property, each.value);
        OSStatus status = -1;
        CXView* view = CXViewCreator::CreateInPlace(each.className, placeholder, nullptr, true, &status);
        EXPECT_EQ(status, each.status);
        EXPECT_EQ(view != nullptr, each.status == 0);
        // The cast gives null for a failed creation and for other classes. Tracking also runs on
        // the slider with the empty range, which must not divide by zero.
        if (auto* slider = dynamic_cast<CXStandardSlider*>(view)) {
            slider->DoTrackAction();
            if (std::string(each.property) == "stSL_B006") {
                EXPECT_EQ(slider->GetSystemSlider()->tickPosition(), QSlider::NoTicks);
            }
        }
        if (view != nullptr)
            view->grab();
    }
}

TEST_F(ControlsPanel, FieldWithArrowsMadeFromPlaceholders)
{
    auto* field = Make<CXEditNumCntrl>({TypeCode("Enct"), 100});
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValueMessage(), 600) << "from its Cxvw_A001 property";
    QWidget* up = CXView::FindHIViewByID(mTop.get(), {TypeCode("pBtn"), 101});
    QWidget* down = CXView::FindHIViewByID(mTop.get(), {TypeCode("pBtn"), 102});
    // Both arrows are required. The refused call must leave the field fit for the next one, which
    // succeeds.
    EXPECT_EQ(field->SetUpDwArrowsControl(up, nullptr, nullptr), kErrNilPointer);
    ASSERT_EQ(field->SetUpDwArrowsControl(up, down, nullptr), 0);
    ASSERT_NE(field->GetUpArrow(), nullptr);
    EXPECT_EQ(field->GetUpArrow()->geometry(), up->geometry());
    RecordingReceiver heard;
    field->AddListener(&heard);
    // The click both changes the value and broadcasts it, as the pair of the field's message 600
    // and its new value.
    QTest::mouseClick(field->GetDownArrow(), Qt::LeftButton, Qt::NoModifier, {7, 4});
    EXPECT_EQ(field->GetValue(), -1);
    ASSERT_EQ(heard.mMessages.size(), 1u);
    EXPECT_EQ(heard.mMessages[0], std::make_pair(600, -1));
}
