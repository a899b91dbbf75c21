// Interface files: every file loads offscreen and every placeholder in it
// becomes its view; the windows and IDs the code asks for exist; bad
// placeholders and files give clear statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "AppResources.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXButton.h"
#include "CXInterfaceFile.h"
#include "CXProgressDLG.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "ProgressWindow.h"
#include "QtProgressWindow.h"
#include "StatusCodes.h"

namespace {

// A placeholder is a plain widget with a control ID of a registered kind.
bool IsPlaceholder(const QWidget* inWidget)
{
    // The exact class name leaves out subclasses such as the finished views, which may carry the
    // same ID. The property must be present: a widget whose ID stands only in its object name does
    // not count here.
    return std::string(inWidget->metaObject()->className()) == "QWidget" &&
           inWidget->property("controlID").isValid() &&
           CXViewRegistry::FindByKind(CXView::WidgetID(inWidget).signature) != nullptr;
}

// Puts the text into a scratch resources folder as ui/Test/Bad.ui, points the resource lookup
// there for one load and then lifts the redirect. The caller owns the widget, which is null when
// the load fails, and finds the reason in outStatus.
std::unique_ptr<QWidget> WriteAndLoad(const std::string& inText, OSStatus& outStatus)
{
    // Read before the redirect, because the images are copied from the regular folder. The
    // environment variable below must be set, since a path cannot be built from the null that
    // getenv returns otherwise.
    const std::string folder = AppResources::GetResourcesFolder();
    const std::filesystem::path dir = std::filesystem::path(std::getenv("VELMORA_HOME")) / "Resources";
    std::filesystem::create_directories(dir / "ui" / "Test");
    // Several tests call this helper, so files copied by an earlier call are skipped; without that
    // option an existing file would be an error.
    std::filesystem::copy(folder + "/Images", dir / "Images",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it. Opening it also discards the text of the previous call.
    std::ofstream(dir / "ui" / "Test" / "Bad.ui") << inText;
    AppResources::SetResourcesFolder(dir.string());
    std::unique_ptr<QWidget> loaded(CXInterfaceFile::Load("Test", "Bad", nullptr, &outStatus));
    // If the redirect stayed, the next call would take the scratch folder as its source and copy
    // the images onto themselves.
    AppResources::SetResourcesFolder({});
    return loaded;
}

// Wraps one child element in the smallest form around it. The child goes in unescaped, so it has
// to be well-formed XML itself if the test is after a later failure than parsing.
std::string FileWith(const std::string& inChild)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>Bad</class>"
           "<widget class=\"QWidget\" name=\"Bad\">" +
           inChild + "</widget><resources/><connections/></ui>";
}

} // namespace

TEST(InterfaceFileTest, EveryFileLoadsAndEveryPlaceholderBecomesItsView)
{
    const std::filesystem::path root = std::filesystem::path(AppResources::GetResourcesFolder()) / "ui";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".ui")
            continue;
        ++files;
        // Load takes the folder and the bare file name: ui/Test/Bad.ui becomes "Test" and "Bad".
        const std::string file = entry.path().parent_path().filename().string();
        const std::string window = entry.path().stem().string();
        SCOPED_TRACE(file + "/" + window);
        OSStatus status = -1;
        std::unique_ptr<QWidget> top(CXInterfaceFile::Load(file, window, nullptr, &status));
        ASSERT_EQ(status, kStatusNoErr) << CXViewCreator::GetLastFailure();
        ASSERT_NE(top, nullptr);
        // findChildren returns a finished list, so the views created in this loop, which join the
        // same tree, are not visited by it.
        for (QWidget* child : top->findChildren<QWidget*>()) {
            if (!IsPlaceholder(child))
                continue;
            const ControlID id = CXView::WidgetID(child);
            CXView* view = CXViewCreator::CreateForPlaceholder(child, &status);
            ASSERT_NE(view, nullptr) << id.ToString() << ": " << CXViewCreator::GetLastFailure();
            EXPECT_EQ(view->GetKind(), id.signature);
            // The placeholder stays in the tree beneath its view. The view therefore has to cover
            // the same rectangle, win the search for the shared ID, and not lose mouse events to
            // the placeholder.
            EXPECT_EQ(view->geometry(), child->geometry());
            EXPECT_EQ(CXView::FindHIViewByID(top.get(), id), view) << "the view answers before its placeholder";
            EXPECT_TRUE(child->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        // The one-pass search finds what the search for each ID finds, with
        // the views now standing over their placeholders.
        std::map<OSType, std::vector<std::int32_t>> ids;
        // A signature of 0 means the widget has no ID. A placeholder and its view can both add the
        // same ID, so the lists given to the one-pass search may hold duplicates.
        for (QWidget* child : top->findChildren<QWidget*>())
            if (const ControlID id = CXView::WidgetID(child); id.signature != 0)
                ids[id.signature].push_back(id.id);
        for (const auto& [signature, list] : ids) {
            const std::map<std::int32_t, QWidget*> found = CXView::FindHIViewsByID(top.get(), signature, list);
            for (std::int32_t id : list)
                EXPECT_EQ(found.at(id), CXView::FindHIViewByID(top.get(), {signature, id}))
                    << ControlID{signature, id}.ToString();
        }
        // A signature without matches gives an empty map, not an entry holding null.
        EXPECT_TRUE(CXView::FindHIViewsByID(top.get(), TypeCode("none"), std::vector<std::int32_t>{1}).empty());
    }
    // Without this check an empty ui folder would pass, as the loop would have nothing to test.
    EXPECT_GT(files, 0);
}

TEST(InterfaceFileTest, EveryWindowAndIDTheCodeAsksForExists)
{
    struct Need {
        const char* file;
        const char* window;
        std::vector<ControlID> ids;
    };
    std::vector<ControlID> gain(std::begin(CXAudioGeneratorGainCtrlGUI::kPlaceholders),
                                std::end(CXAudioGeneratorGainCtrlGUI::kPlaceholders));
    std::vector<ControlID> progress;
    // A braced list in a range-for needs a single element type, hence the explicit type on 1005.
    for (std::int32_t id : {ProgressWindow::kLabelTextID, ProgressWindow::kCountTextID, ProgressWindow::kProgressBarID,
                            ProgressWindow::kCancelHintID, std::int32_t{1005}})
        progress.push_back({ProgressWindow::kControlSignature, id});
    const Need needs[] = {
        {CXProgressDLG::kInterfaceFile, CXProgressDLG::kWindowName, progress},
        {CXAudioGeneratorGainCtrlGUI::kPanelFile, CXAudioGeneratorGainCtrlGUI::kPanelWindow, gain},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(std::string(need.file) + "/" + need.window);
        CXWindow window(need.window, need.file);
        ASSERT_TRUE(window.IsLoaded()) << CXViewCreator::GetLastFailure();
        EXPECT_NE(window.FindControlByID(CXWindow::kContentViewID), nullptr);
        for (const ControlID& id : need.ids)
            EXPECT_NE(window.FindControlByID(id), nullptr) << id.ToString();
    }
    // The progress dialog takes the window with its title as it is.
    auto* progressDialog = new CXProgressDLG(std::make_unique<QtProgressWindow>());
    EXPECT_EQ(progressDialog->FinishCreateSelf(), 0);
    // The dialog was made with new and is held by no smart pointer; it is given up through Release
    // rather than delete.
    progressDialog->Release(nullptr);
}

TEST(InterfaceFileTest, BarePlaceholderGivesTheRecordDefaults)
{
    QWidget parent;
    auto* placeholder = new QWidget(&parent);
    // The object name is the only source of the ID: cBtn_10152 is read as signature cBtn and
    // number 10152. No other property is set, so the values checked below are defaults.
    placeholder->setObjectName("cBtn_10152");
    placeholder->setGeometry(5, 6, 40, 20);
    OSStatus status = -1;
    auto* button = CXViewCreator::Create<CXButton>(placeholder, nullptr, true, &status);
    ASSERT_EQ(status, kStatusNoErr);
    ASSERT_NE(button, nullptr);
    // The view becomes a sibling of the placeholder, not its child, so the placeholder's geometry
    // applies to it unchanged.
    EXPECT_EQ(button->parentWidget(), &parent);
    EXPECT_EQ(button->geometry(), QRect(5, 6, 40, 20));
    EXPECT_EQ(button->GetValueMessage(), 0);
    EXPECT_EQ(button->GetDescriptor(), "");
    EXPECT_EQ(button->GetFirstMessage(), 0);
    EXPECT_EQ(button->GetLastMessage(), 0);
    ThemeTextInfo info;
    button->GetTextThemeInfo(&info);
    EXPECT_EQ(info.fontID, 0);
    EXPECT_EQ(info.horizontalFlush, 1u);
    ControlID id;
    button->GetHIViewID(id);
    EXPECT_EQ(id.ToString(), "cBtn:10152") << "found by the object name as by the property";
}

TEST(InterfaceFileTest, BadPlaceholdersGiveAClearStatus)
{
    struct Case {
        const char* name;
        const char* property;
        QVariant value;
        const char* words;
    };
    // The words are what the failure text must contain: the property's name, or the size for the
    // long title, whose 300 letters take one byte each. The last value is the double 3.5.
    const Case cases[] = {
        {"mistyped number", "Cxvw_A001", QVariant(QStringLiteral("Play")), "Cxvw_A001"},
        {"300-byte title", "Cxvw_A002", QVariant(QString(300, QChar('x'))), "300 bytes"},
        {"flag that is text", "tBtn_D001", QVariant(3.5), "tBtn_D001"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QWidget parent;
        auto* placeholder = new QWidget(&parent);
        // A valid name for a known kind, so that the property is the only thing left to fail.
        placeholder->setObjectName("tBtn_1");
        placeholder->setProperty(each.property, each.value);
        // Starts at 0 so that a failure which never wrote its status would be noticed.
        OSStatus status = 0;
        EXPECT_EQ(CXViewCreator::CreateForPlaceholder(placeholder, &status), nullptr);
        EXPECT_EQ(status, kStatusBadArgument);
        EXPECT_NE(CXViewCreator::GetLastFailure().find(each.words), std::string::npos)
            << CXViewCreator::GetLastFailure();
    }
    OSStatus status = 0;
    EXPECT_EQ(CXViewCreator::CreateForPlaceholder(nullptr, &status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
}

TEST(InterfaceFileTest, BadFilesGiveAClearStatus)
{
    OSStatus status = 0;
    // A class that cannot be created is reported as unsupported, unlike the malformed content
    // below, which is a bad argument.
    EXPECT_EQ(WriteAndLoad(FileWith("<widget class=\"CXNoSuchView\" name=\"x\"/>"), status), nullptr);
    EXPECT_EQ(status, kStatusUnsupported);
    EXPECT_NE(CXViewCreator::GetLastFailure().find("CXNoSuchView"), std::string::npos);

    // The XML is sound, but text stands where the property takes a number; one such property makes
    // the whole load fail.
    EXPECT_EQ(WriteAndLoad(FileWith("<widget class=\"CXButton\" name=\"b\"><property name=\"Cxvw_A001\" "
                                    "stdset=\"0\"><string>oops</string></property></widget>"),
                           status),
              nullptr);
    EXPECT_EQ(status, kStatusBadArgument);

    EXPECT_EQ(WriteAndLoad("<ui version=\"4.0\"><widget class=", status), nullptr);
    EXPECT_EQ(status, kStatusBadArgument);

    // Even an empty layout is refused, since these files must be plain forms.
    EXPECT_EQ(WriteAndLoad(FileWith("<widget class=\"QWidget\" name=\"w\"><layout class=\"QVBoxLayout\"/>"
                                    "</widget>"),
                           status),
              nullptr);
    EXPECT_EQ(status, kStatusBadArgument);
    EXPECT_NE(CXViewCreator::GetLastFailure().find("plain form"), std::string::npos);

    EXPECT_EQ(CXInterfaceFile::Load("Generator", "NoSuchWindow", nullptr, &status), nullptr);
    EXPECT_EQ(status, kStatusFileNotFound);
    // Seen from the ui folder this path leads back into ui/Generator, yet the folder name has to
    // be refused with the status of a missing file.
    EXPECT_EQ(CXInterfaceFile::Load("../ui/Generator", "Transport", nullptr, &status), nullptr);
    EXPECT_EQ(status, kStatusFileNotFound);
}

TEST(InterfaceFileTest, ViewsNamedInAFileAreInitialisedFromTheirProperties)
{
    OSStatus status = -1;
    // The file names CXButton itself, so the finished view comes straight out of Load, with no
    // placeholder step.
    std::unique_ptr<QWidget> top =
        WriteAndLoad(FileWith("<widget class=\"CXButton\" name=\"cBtn_7\"><property name=\"Cxvw_A001\" "
                              "stdset=\"0\"><number>125</number></property><property name=\"Cxvw_A002\" "
                              "stdset=\"0\"><string>Play</string></property></widget>"),
                     status);
    ASSERT_EQ(status, kStatusNoErr) << CXViewCreator::GetLastFailure();
    // The cast gives null both when nothing has the ID and when the widget is of another class, so
    // one assertion covers both.
    auto* button = dynamic_cast<CXButton*>(CXView::FindHIViewByID(top.get(), {TypeCode("cBtn"), 7}));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetValueMessage(), 125);
    EXPECT_EQ(button->GetDescriptor(), "Play");
}

namespace {

// The captions of a window laid out from its file whose text runs past
// their width.
std::vector<std::string> CutCaptions(const QWidget& inTop)
{
    std::vector<std::string> cut;
    for (const QLabel* label : inTop.findChildren<QLabel*>()) {
        // Wrapped text may continue on further lines, so its width on one line does not show
        // whether it is cut.
        if (label->text().isEmpty() || label->wordWrap())
            continue;
        // Measured in the label's own font against the room inside its frame and margins. Text
        // exactly as wide as that room still counts as whole.
        if (QFontMetrics(label->font()).horizontalAdvance(label->text()) > label->contentsRect().width())
            cut.push_back(label->text().toStdString());
    }
    return cut;
}

} // namespace

TEST(InterfaceFileTest, AFontTheDesktopGivesLeavesTheCaptionsOfALaidOutWindowWhole)
{
    // A desktop theme (qt6ct, Plasma) gives every Qt program its font, once
    // the program runs: windows made before it and after it.
    const QFont before = QApplication::font();
    QFont desktop = before;
    // pointSizeF is -1 for a font sized in pixels, so that case scales the pixel size. Multiplying
    // before dividing keeps the factor 1.4 in whole numbers: 10 becomes 14, whereas 7 / 5 alone
    // would be 1.
    if (before.pointSizeF() > 0.0)
        desktop.setPointSizeF(before.pointSizeF() * 1.4);
    else
        desktop.setPixelSize(before.pixelSize() * 7 / 5);
    for (const bool madeBefore : {true, false}) {
        SCOPED_TRACE(madeBefore ? "window made before the desktop's font" : "window made after it");
        OSStatus status = -1;
        std::unique_ptr<QWidget> top;
        if (madeBefore) {
            top.reset(CXInterfaceFile::Load("AudioEditor", "CXAudioFileInfoDLG", nullptr, &status));
            ASSERT_NE(top, nullptr);
            // Fixes the starting point, so that a caption found cut later is due to the larger
            // font. A failure here returns before the application font has been changed.
            ASSERT_TRUE(CutCaptions(*top).empty()) << "every caption is whole in the program's own type";
        }
        QApplication::setFont(desktop);
        // Lets pending events from the font change reach the window before its captions are
        // measured.
        QApplication::processEvents();
        if (!madeBefore)
            top.reset(CXInterfaceFile::Load("AudioEditor", "CXAudioFileInfoDLG", nullptr, &status));
        const std::vector<std::string> cut = top != nullptr ? CutCaptions(*top) : std::vector<std::string>{};
        // The font belongs to the whole application. It is put back before the assertion on top,
        // which would leave the function on failure, and before the second pass loads its window.
        QApplication::setFont(before);
        QApplication::processEvents();
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first \"" << (cut.empty() ? "" : cut.front()) << "\"";
    }
}
