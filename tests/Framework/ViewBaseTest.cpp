// The view base and the simple views: fonts, values, titles, identities,
// bindings, captions, text controls, the scrolling surface, text styles and
// the text drawing positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "AppResources.h"
#include "CAppTextTraits.h"
#include "CGraphicUtilities.h"
#include "CVLMATextTraits.h"
#include "CXColorCaption.h"
#include "CXScrollableView.h"
#include "CXTextControl.h"
#include "CXViewCreator.h"
#include "FrameworkTestSupport.h"
#include "ParamBag.h"
#include "StatusCodes.h"

// Drives views directly and checks the status codes, geometry, text and pixels that come back. A
// rejected call is followed by a second read of the state, to show that a failed setter or loader
// leaves the old contents in place. Child views are made on the heap under a parent widget that
// lives on the stack, and the parent deletes them. Two kinds of state outlive a single view and
// need care: the resources folder, which the image test changes and puts back, and the static text
// style instance, which has to be assigned before styles are looked up and is disposed of
// afterwards.
TEST(ViewBaseTest, FontAndJustificationIDs)
{
    CXView view;
    ThemeTextInfo before;
    view.GetTextThemeInfo(&before);
    EXPECT_EQ(view.SetFontID(20), kStatusBadArgument);
    EXPECT_EQ(view.SetFontID(-1), kStatusBadArgument);
    EXPECT_EQ(view.SetFontHJustID(3), kStatusBadArgument);
    ThemeTextInfo after;
    view.GetTextThemeInfo(&after);
    // The three rejected calls above must leave font and justification as they were, hence the
    // snapshot taken before them.
    EXPECT_EQ(after.fontID, before.fontID);
    EXPECT_EQ(after.horizontalFlush, before.horizontalFlush);
    EXPECT_EQ(view.SetFontID(17), kStatusNoErr);
    view.GetTextThemeInfo(&after);
    // The ID is translated, not stored as given: 17 is accepted and reads back as 200, while 20
    // and -1 are refused.
    EXPECT_EQ(after.fontID, 200);
    EXPECT_EQ(view.GetTextThemeInfo(nullptr), kStatusBadArgument);
    EXPECT_EQ(view.SetTextColor(nullptr), kStatusBadArgument);
}

TEST(ViewBaseTest, ValueMessageIsBroadcastWithTheValue)
{
    CXView view;
    RecordingReceiver receiver;
    view.AddListener(&receiver);
    view.SetValue(7, false);
    view.BroadcastValueMessage();
    EXPECT_TRUE(receiver.mMessages.empty()) << "message 0 sends nothing";
    view.SetValueMessage(300);
    view.BroadcastValueMessage();
    // The message comes first in the pair and the value second. A single entry also shows that
    // setting the message number does not send anything by itself.
    EXPECT_EQ(receiver.mMessages, (std::vector<std::pair<std::int32_t, std::int32_t>>{{300, 7}}));
}

TEST(ViewBaseTest, TextsAreCutOnACodePoint)
{
    const std::string ascii(300, 'a');
    EXPECT_EQ(ParamBag::CutText(ascii).size(), 255u);
    // The accented letter takes bytes 255 and 256, so a plain cut at 255 would keep its first byte
    // alone and leave broken UTF-8. The cut backs up to 254 instead.
    std::string accented(254, 'a');
    // The letter after \xA9 must not be a hexadecimal digit, or the compiler would read it as part
    // of the escape; the t ends it.
    accented += "\xC3\xA9tail"; // é straddles byte 255
    EXPECT_EQ(ParamBag::CutText(accented), std::string(254, 'a'));
    ParamBag params;
    // Storing a string applies the same limit: 300 characters go in and 255 come out.
    params.SetPStr(TypeCode("A002"), ascii);
    EXPECT_EQ(params.GetPStr(TypeCode("A002"))->size(), 255u);
    EXPECT_FALSE(params.GetLong(TypeCode("A002"))) << "a tag of another type is absent";
}

TEST(ViewBaseTest, ControlIDsInBothForms)
{
    ControlID id;
    ASSERT_TRUE(ControlID::Parse("cBtn:10152", id));
    EXPECT_EQ(id.signature, TypeCode("cBtn"));
    EXPECT_EQ(id.id, 10152);
    // After the underscore the minus sign belongs to the number, so this gives -3 and not 3.
    ASSERT_TRUE(ControlID::Parse("cBtn_-3", id));
    EXPECT_EQ(id.id, -3);
    // Three ways to fail: no separator and number, characters left over after the number, and a
    // signature of three characters instead of four.
    EXPECT_FALSE(ControlID::Parse("cBtn", id));
    EXPECT_FALSE(ControlID::Parse("cBtn:12x", id));
    EXPECT_FALSE(ControlID::Parse("cBt:12", id));
}

TEST(ViewBaseTest, BindingsFollowTheParentsResize)
{
    QWidget parent;
    parent.resize(200, 100);
    // Qt holds back the resize event of a hidden widget until it is shown, so the parent must be
    // visible for the children to follow at once.
    parent.show();
    struct Case {
        ViewBindings bindings;
        QRect after;
    };
    // The parent grows by 50 in width and 30 in height. The first view stays, the second only
    // widens from 50 to 100, the third moves from 10, 10 to 60, 40 with its size kept, and the
    // fourth stays put and grows to 100 by 50.
    const Case cases[] = {{{0, 0, 0, 0}, QRect(10, 10, 50, 20)},
                          {{1, 1, 0, 1}, QRect(10, 10, 100, 20)},
                          {{0, 0, 2, 2}, QRect(60, 40, 50, 20)},
                          {{1, 1, 2, 2}, QRect(10, 10, 100, 50)}};
    std::vector<CXView*> views;
    for (const Case& each : cases) {
        auto* view = new CXView(&parent);
        view->setGeometry(10, 10, 50, 20);
        view->SetBindingsKind(each.bindings.top, each.bindings.bottom, each.bindings.left, each.bindings.right);
        views.push_back(view);
    }
    parent.resize(250, 130);
    for (std::size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->geometry(), cases[i].after) << i;
    ViewBindings copied;
    // The view called is the one that changes: views[0] had zeros on all sides and now reads back
    // the bindings of views[3].
    views[0]->CopyBindingsKind(views[3]);
    views[0]->GetBindings(copied);
    EXPECT_EQ(copied.left, 1);
    EXPECT_EQ(copied.bottom, 2);
}

TEST(ViewBaseTest, GeometryOperations)
{
    QWidget parent;
    auto* view = new CXView(&parent);
    view->setGeometry(10, 20, 30, 40);
    view->MoveBy(0, 0, true);
    // From 10, 20 this leads to 15, 15; the move by nothing before it must not shift the view.
    view->MoveBy(5, -5, false);
    EXPECT_EQ(view->geometry(), QRect(15, 15, 30, 40));
    view->ResizeFrameTo(30, 40, true);
    view->ResizeFrameBy(10, 0, false);
    EXPECT_EQ(view->size(), QSize(40, 40));
    // This call takes the parent's coordinates, in which the view starts at 15, 15, while HitTest
    // below takes the view's own. So 1, 1 is outside here and inside there.
    EXPECT_TRUE(view->PointIsInFrame(16, 16));
    EXPECT_FALSE(view->PointIsInFrame(1, 1));
    EXPECT_EQ(view->HitTest(QPointF(1, 1)), 1);
    EXPECT_EQ(view->HitTest(QPointF(-1, 1)), 0);
    EXPECT_EQ(view->AddSubviewsByID(TypeCode("none"), 5, 4), kStatusNoErr);
    // A null source is answered with the code 'nilP' as a status.
    EXPECT_EQ(view->AddAllSubviewsFromView(nullptr), static_cast<OSStatus>(FourCC("nilP")));
    QWidget source;
    new QWidget(&source);
    new QWidget(&source);
    // Moving the children also moves their ownership: they now belong to the view and survive the
    // end of source.
    view->AddAllSubviewsFromView(&source);
    EXPECT_TRUE(source.findChildren<QWidget*>().isEmpty());
    // Exactly the two moved widgets, so the AddSubviewsByID call above, though it returned no
    // error, added none.
    EXPECT_EQ(view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 2);
}

TEST(ViewBaseTest, ImagesLoadByKind)
{
    QImage image;
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("MeterLit.png", image, 1), kStatusNoErr);
    EXPECT_EQ(image.size(), QSize(12, 120));
    // The odd size is a marker: a failed load must not touch the caller's image.
    QImage untouched(3, 3, QImage::Format_ARGB32);
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("NoSuch.png", untouched, 1), kStatusParamErr);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("MeterLit.png", untouched, 0), kStatusParamErr) << "not a JPEG";
    // A name that climbs out of the image folder to a text file gets the same error.
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("../TextStyles.txt", untouched, 2), kStatusParamErr);
}

// A picture is decoded once, but a file changed on disk is read again and a
// removed one is missing, as it would be without the cache.
TEST(ViewBaseTest, ImagesFollowTheirFilesOnDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Remembers the folder in force and puts it back at the end, also when an ASSERT leaves the
    // test early. It is declared after the temporary folder and so destroyed first, which means
    // the resources never point to a deleted directory.
    struct Restore {
        std::string folder = AppResources::GetResourcesFolder();
        ~Restore() { AppResources::SetResourcesFolder(folder); }
    } restore;
    AppResources::SetResourcesFolder(folder.path().toStdString());
    namespace fs = std::filesystem;
    const fs::path images = fs::path(folder.path().toStdString()) / "Images";
    fs::create_directories(images);
    const QString file = QString::fromStdString((images / "Pic.png").string());
    // ASSERT_TRUE needs a function that returns void, and a failure in here ends the lambda only;
    // the checks after the call then have to notice it.
    const auto write = [&](QSize inSize, QColor inColor) {
        QImage picture(inSize, QImage::Format_RGB32);
        picture.fill(inColor);
        ASSERT_TRUE(picture.save(file, "PNG"));
    };

    write(QSize(2, 2), Qt::red);
    QImage first;
    QImage again;
    ASSERT_EQ(CXView::LoadCGImageFromMainBundle("Pic.png", first, 1), kStatusNoErr);
    // The file has not changed between the two loads, so the second answer must equal the first,
    // wherever it comes from.
    ASSERT_EQ(CXView::LoadCGImageFromMainBundle("Pic.png", again, 1), kStatusNoErr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));
    QImage wrongKind;
    // The picture has already been loaded as a PNG, and that must not make it available under
    // another kind.
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("Pic.png", wrongKind, 0), kStatusParamErr) << "not a JPEG";

    write(QSize(3, 1), Qt::blue);
    // Another time stamp as well, whatever the file system's resolution.
    fs::last_write_time(images / "Pic.png", fs::last_write_time(images / "Pic.png") + std::chrono::seconds(5));
    QImage changed;
    ASSERT_EQ(CXView::LoadCGImageFromMainBundle("Pic.png", changed, 1), kStatusNoErr);
    EXPECT_EQ(changed.size(), QSize(3, 1));
    EXPECT_EQ(changed.pixelColor(0, 0), QColor(Qt::blue));

    // With the file gone an earlier decoded picture must not be handed out, and the caller's image
    // keeps its 1 by 1 size.
    fs::remove(images / "Pic.png");
    QImage gone(1, 1, QImage::Format_RGB32);
    EXPECT_EQ(CXView::LoadCGImageFromMainBundle("Pic.png", gone, 1), kStatusParamErr);
    EXPECT_EQ(gone.size(), QSize(1, 1));
}

TEST(ViewBaseTest, CaptionsShowNumbersAndBackgrounds)
{
    QWidget parent;
    CXColorCaptionPrms record;
    record.mUseBackground = 1;
    CXColorCaption* caption = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXColorCaption>(&record, QRect(0, 0, 40, 16), &parent, &caption), 0);
    caption->SetValue(-40);
    EXPECT_EQ(caption->GetDescriptor(), "-40");
    EXPECT_EQ(caption->GetValue(), -40);
    EXPECT_EQ(caption->GetColor(), (RGBColor{65025, 65025, 65025}));
    // A channel of 65025 out of 65535 becomes 65025 * 255 / 65535 = 253.02, so 253. Taking the
    // high byte would give 254.
    EXPECT_EQ(caption->grab().toImage().pixelColor(1, 1), QColor(253, 253, 253));
    CXColorCaptionPrms off;
    off.mRed = 0;
    CXColorCaption* plain = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXColorCaption>(&off, QRect(0, 20, 40, 16), &parent, &plain), 0);
    EXPECT_FALSE(plain->GetUseBackColor());
    plain->SetUseBackColor(true);
    EXPECT_EQ(plain->GetColor().red, 65025) << "the default colour, not the one of the properties";
}

TEST(ViewBaseTest, TextControlValuesAndClamping)
{
    QWidget parent;
    CXTextControl* field = nullptr;
    // A null record is accepted and the control is made with its defaults.
    ASSERT_EQ(CXViewCreator::Create<CXTextControl>(nullptr, QRect(0, 0, 60, 18), &parent, &field), 0);
    field->SetMinimum(0);
    field->SetMaximum(100);
    field->SetValue(12, true);
    EXPECT_EQ(field->GetDescriptor(), "12");
    field->SetValue(500, false);
    EXPECT_EQ(field->GetValue(), 100);
    field->SetText("kept");
    // The maximum turned the 500 into 100, so this sets the value already held. Only then does the
    // text survive.
    field->SetValue(100, false);
    EXPECT_EQ(field->GetDescriptor(), "kept") << "the same value without force rewrites nothing";
}

TEST(ViewBaseTest, DoubleClickEditsTheTitleThroughTheModalRunner)
{
    // The runner is not handed to the field: it takes effect by being in scope, so it must exist
    // before the double click.
    ImmediateModalRunner runner;
    QWidget parent;
    CXTextControlPrms record(55, "", 0, 0, 3, 0, false);
    CXTextControl* field = nullptr;
    ASSERT_EQ(CXViewCreator::Create<CXTextControl>(&record, QRect(0, 0, 60, 18), &parent, &field), 0);
    std::string help;
    // The caller may ask for one text only by passing null for the other. The help comes from the
    // control itself, since the test sets none.
    field->GetHelpStrings(&help, nullptr);
    EXPECT_EQ(help, "Double click to edit");
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(runner.mRuns, 0) << "a single click does nothing with editing kind 3";
    QTest::mouseDClick(field, Qt::LeftButton);
    EXPECT_EQ(runner.mRuns, 1);
    EXPECT_EQ(runner.mLastTitle, "Text") << "not the program file's name";
}

TEST(ViewBaseTest, ScrollableImageOriginIs64Bit)
{
    CXScrollableView view;
    view.resize(100, 50);
    // Two to the power of 40, far beyond 32 bits, so a coordinate narrowed on the way would show.
    const std::int64_t huge = std::int64_t{1} << 40;
    view.SetImageSize(huge, 50);
    // The view is 100 wide, so the largest origin is huge - 100, and the requested huge - 10 is
    // pulled back to it.
    view.ScrollTo(huge - 10, std::int64_t{0}, false);
    EXPECT_EQ(view.GetOriginX(), huge - 100) << "limited to the image";
    // The position is rounded down: huge - 100 + 5.5 is huge - 94.5, which gives huge - 95.
    EXPECT_EQ(view.FrameToImageX(5.5), huge - 95);
    EXPECT_EQ(view.ImageToFrameX(huge - 90), 10.0);
}

TEST(TextStylesTest, TableAnswersItsIDs)
{
    // The lookup by ID goes through this static instance, so it must be assigned first.
    CAppTextTraits::AssignCAppTextTraitsStaticInstance(new CVLMATextTraits);
    for (std::int32_t missing : {0, 127, 143, 147, 199, 208, 213, 217, 299, 306, 999, 1002})
        EXPECT_EQ(std::unique_ptr<CAppTextTraits>(CreateCAppTextTraitsByID(missing)), nullptr) << missing;
    // The caller owns the style it gets, hence the unique_ptr.
    std::unique_ptr<CAppTextTraits> style(CreateCAppTextTraitsByID(203));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetSize(), 9.0f);
    RGBColor colour;
    style->GetRGBColor(&colour);
    EXPECT_EQ(colour, (RGBColor{0xAA00, 0xAA00, 0xAA00}));
    EXPECT_EQ(style->GetJust(), 1);
    EXPECT_TRUE(style->GetAllowAntiAliasing());
    EXPECT_EQ(style->GetName(), CAppTextTraits::SystemFontName()) << "Monaco is not installed here";
    struct Rule {
        std::int32_t id;
        bool antiAliased;
    };
    for (const Rule& rule : {Rule{130, false}, Rule{132, true}, Rule{135, true}, Rule{200, false}})
        EXPECT_EQ(std::unique_ptr<CAppTextTraits>(CreateCAppTextTraitsByID(rule.id))->GetAllowAntiAliasing(),
                  rule.antiAliased)
            << rule.id;
    // Called on a plain CAppTextTraits object, which goes past the assigned instance and answers
    // from the base table.
    std::unique_ptr<CAppTextTraits> base(CAppTextTraits().CreateCAppTextTraitsByID(135));
    EXPECT_EQ(base->GetJust(), -1) << "the framework's own 135 is right-aligned";
    EXPECT_EQ(style->SetRGBColor(nullptr), kStatusBadArgument);
    CAppTextTraits::DisposeCAppTextTraitsStaticInstance();
    // The same ID gave a style above; without the instance the lookup returns null.
    EXPECT_EQ(CreateCAppTextTraitsByID(203), nullptr);
}

TEST(TextStylesTest, TextStartsWhereItsJustificationPutsIt)
{
    // The arguments are the left edge, the right edge, the text width and the justification.
    // Centred, 40 in a space of 100 leaves 60, half of it on the left: 10 + 30 = 40. Right-aligned
    // it is 110 - 40 = 70.
    EXPECT_EQ(CGraphicUtilities::StartX(10, 110, 40, 1), 40.0);
    EXPECT_EQ(CGraphicUtilities::StartX(10, 110, 40, -1), 70.0);
    EXPECT_EQ(CGraphicUtilities::StartX(10, 110, 40, 0), 10.0);
    EXPECT_EQ(CGraphicUtilities::StartX(10, 110, 40, -2), 10.0);
    // A text wider than its space stays centred and hangs out evenly: 10 + (100 - 140) / 2 = -10,
    // and it ends at 130.
    EXPECT_EQ(CGraphicUtilities::StartX(10, 110, 140, 1), -10.0);
    // Each channel is halved and the remainder dropped: 0x8001 becomes 0x4000 and 1 becomes 0.
    EXPECT_EQ(CGraphicUtilities::Darken({0xFFFF, 0x8001, 0x0001}), (RGBColor{0x7FFF, 0x4000, 0x0000}));
    const std::string text = "x";
    const Rect box{0, 0, 10, 10};
    EXPECT_EQ(CGraphicUtilities::DrawText(static_cast<const CAppTextTraits*>(nullptr), &text, &box, nullptr),
              static_cast<OSStatus>(FourCC("nilP")));
}
