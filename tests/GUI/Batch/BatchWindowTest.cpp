// The batch window offscreen: every control of its interface files, the
// control panel's commands and messages, the sheets, and the file table's
// clicks and drops.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../Editing/EditingTestSupport.h"
#include "AlertPresenter.h"
#include "BatchViewRules.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CRegionManager.h"
#include "CBatchProcessor.h"
#include "CDocumentDragTask.h"
#include "CXBPFadeInOutDLG.h"
#include "CXBPNormalizeToDLG.h"
#include "CXBPOutFilePrmsDLG.h"
#include "CXBPPitchChangerDLG.h"
#include "CXBPReplaceFileDLG.h"
#include "CXBatchProcessorCntrlGUI.h"
#include "CXBatchProcessorDocWnd.h"
#include "CXApplication.h"
#include "CXBatchProcessorGUI.h"
#include "CXDialogWindow.h"
#include "CTimeDisplayerSetter.h"
#include "CXDragMimeData.h"
#include "CXProgressDLG.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedProgressWindow.h"
#include "../../Support/Qt/ScriptedModalRunner.h"

namespace {

namespace fs = std::filesystem;

OSType Code(const std::string& inSignature)
{
    OSType code = 0;
    for (char c : inSignature)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

class BatchWindowTest : public edtest::EditingTest {
protected:
    BatchWindowTest()
    {
        fs::create_directories(mDir / "out");
        mBatch = new CBatchProcessor();
        EXPECT_EQ(mBatch->Initialize((mDir / "out").string(), 0, CBatchProcessor::kDefaultBufferFrames, 0), 0);
        mWindow = new CXBatchProcessorDocWnd(nullptr);
        EXPECT_TRUE(mWindow->IsLoaded());
        EXPECT_EQ(mWindow->Initialize(mBatch), 0);
        mWindow->resize(860, 600);
        mWindow->show();
        if (CXBatchProcessorGUI* table = mWindow->GetTable(); table != nullptr)
            table->SetFileHandler([this](const std::vector<std::string>& inPaths, std::int32_t inPosition) {
                std::int32_t position = inPosition;
                for (const std::string& path : inPaths) {
                    AddSample(path, position, nullptr);
                    if (position > 0)
                        ++position;
                }
                return 0;
            });
    }
    ~BatchWindowTest() override
    {
        delete mWindow;
        for (CAudioSample* sample : mSamples) {
            mBatch->DoRemoveItemsByFileOwner(sample);
            sample->Release(nullptr);
        }
        delete mBatch;
    }

    CAudioSample* AddSample(const std::string& inPath, std::int32_t inPosition, CAudioSelection* inSelection)
    {
        CAudioSample* sample = Open(inPath);
        if (sample == nullptr)
            return nullptr;
        mSamples.push_back(sample);
        BatchNewItem request;
        request.position = inPosition;
        request.owner = sample;
        request.selection = inSelection;
        mBatch->DoCommand(kBPCmdAddItem, &request);
        return sample;
    }

    std::string Wave(const std::string& inName, std::size_t inFrames = 4410)
    {
        const std::string path = Path(inName);
        edtest::WriteFile(path, edtest::Noise(inFrames * 2), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        return path;
    }

    std::string Name(std::int32_t inPosition) const
    {
        std::string name;
        mBatch->GetItemName(inPosition, &name);
        return name;
    }

    template <typename T> T* Control(const char (&inSignature)[5], std::int32_t inID) const
    {
        return qobject_cast<T*>(mWindow->FindControlByID(TypeCode(inSignature), inID));
    }

    ScriptedAlertPresenter mAlerts;
    AlertPresenter::Installer mInstall{mAlerts};
    CBatchProcessor* mBatch = nullptr;
    CXBatchProcessorDocWnd* mWindow = nullptr;
    std::vector<CAudioSample*> mSamples;
};

// The table writes in type a little smaller than its window's, whether that
// is given in points or, as the program's theme gives it, in pixels.
TEST(BatchTableTest, WritesInSmallerTypeThanItsWindow)
{
    struct Case {
        const char* name;
        QFont font;
    };
    QFont points;
    points.setPointSizeF(10.0);
    QFont pixels;
    pixels.setPixelSize(12);
    for (const Case& c : {Case{"points", points}, Case{"pixels", pixels}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setFont(c.font);
        CXBatchProcessorGUI table(&window);
        const QFontInfo shown(table.font());
        const QFontInfo windows(window.font());
        EXPECT_LT(shown.pixelSize(), windows.pixelSize());
        EXPECT_GE(shown.pixelSize(), windows.pixelSize() * 3 / 4);
    }
}

TEST_F(BatchWindowTest, EveryControlOfTheInterfaceFilesLoads)
{
    struct ID {
        const char* signature;
        std::int32_t id;
    };
    std::vector<ID> window = {{"bpcG", 1001}, {"bprG", 1000}, {"TxCT", 4001}, {"TxCT", 4002}, {"TxCT", 4003},
                              {"TxCT", 4004}, {"TxCT", 4005}, {"tBtn", 4006}, {"stTW", 3000}, {"stTW", 2251},
                              {"ctrW", 2252}, {"cBtn", 4100}, {"cBtn", 2215}, {"cBtn", 2216}, {"cBtn", 4200},
                              {"cBtn", 4201}, {"cBtn", 2213}, {"cBtn", 2214}, {"cBtn", 2217}, {"cBtn", 2218},
                              {"cBtn", 2300}, {"cBtn", 2301}, {"cBtn", 2302}};
    for (std::int32_t n = 0; n < 7; ++n) {
        window.push_back({"tBtn", 2100 + n});
        window.push_back({"cBtn", 2150 + n});
    }
    for (const ID& id : window) {
        EXPECT_NE(mWindow->FindControlByID(Code(id.signature), id.id), nullptr)
            << id.signature << " " << id.id;
    }
    struct Sheet {
        const char* name;
        std::vector<ID> ids;
    };
    const Sheet sheets[] = {
        {"CXBPOutFilePrmsDLG",
         {{"popC", 2101}, {"popC", 2102}, {"popC", 2103}, {"TxCT", 2104}, {"ctrW", 2200}, {"popC", 2300},
          {"popC", 2301}, {"cxDL", 1000}, {"cxDL", 1001}}},
        {"CXBPFadeInOutDLG",
         {{"stSL", 2000}, {"stSL", 2001}, {"Enct", 5000}, {"Enct", 5001}, {"ctrW", 2010}, {"ctrW", 2011}}},
        {"CXBPNormalizeToDLG", {{"stSL", 2002}, {"flEc", 5002}}},
        {"CXBPPitchChangerDLG", {{"stSL", 2000}, {"flEc", 5000}, {"flEc", 1100}}},
        {"CXBPReplaceFileDLG", {{"ctrW", 2200}, {"cxDL", 1000}, {"cxDL", 1001}}},
    };
    for (const Sheet& sheet : sheets) {
        CXDialogWindow dialog(sheet.name, "BatchProcessor", nullptr);
        ASSERT_TRUE(dialog.IsLoaded()) << sheet.name;
        for (const ID& id : sheet.ids) {
            EXPECT_NE(dialog.FindControlByID(Code(id.signature), id.id), nullptr)
                << sheet.name << " " << id.signature << " " << id.id;
        }
    }
}

TEST_F(BatchWindowTest, PanelTogglesProgressAndStatus)
{
    // Each function's toggle, Dither the last, switches it on and off with a
    // click; the declick stays on for what follows.
    for (std::uint32_t n = 0; n < 7; ++n) {
        auto* toggle = Control<QAbstractButton>("tBtn", 2100 + static_cast<std::int32_t>(n));
        ASSERT_NE(toggle, nullptr) << n;
        for (const std::uint8_t on : {1, 0}) {
            QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(8, toggle->height() / 2));
            EXPECT_EQ(mBatch->GetIsFuncOnByID(n), on) << n;
            EXPECT_EQ(toggle->isChecked(), on != 0) << n;
        }
    }
    QTest::mouseClick(Control<QAbstractButton>("tBtn", 2105), Qt::LeftButton, Qt::NoModifier, QPoint(8, 11));
    EXPECT_EQ(mBatch->GetIsFuncOnByID(5), 1);
    // The declick switch has no sheet.
    Control<QAbstractButton>("cBtn", 2155)->click();
    EXPECT_EQ(mWindow->GetPanel()->GetLastSheet(), nullptr);

    auto* progress = Control<QProgressBar>("ctrW", 2252);
    auto* status = Control<QLabel>("stTW", 2251);
    EXPECT_EQ(status->text(), "STOP");
    struct Case {
        float fraction;
        int value;
    };
    for (const Case& c : {Case{0.5f, 500}, Case{0.9999f, 999}}) {
        float fraction = c.fraction;
        mWindow->GetPanel()->ListenFromManager(kBPMsgProgress, &fraction);
        EXPECT_EQ(progress->value(), c.value);
    }
    mWindow->GetPanel()->ListenFromManager(kBPMsgStatusText, nullptr);
    EXPECT_EQ(status->text(), "STOP");

    // A loaded preset shows in the toggles and texts without commands back.
    BatchOutFilePrms out;
    out.fileFormat = 2;
    mBatch->DoCommand(kBPCmdSetOutFile, &out);
    std::uint32_t pitch = 1;
    mBatch->DoCommand(kBPCmdSwitchOn, &pitch);
    const std::string preset = Path("p.bpc");
    ASSERT_EQ(mBatch->DoSavePreset(preset, true), 0);
    mBatch->DoCommand(kBPCmdReset, nullptr);
    EXPECT_FALSE(Control<QAbstractButton>("tBtn", 2101)->isChecked());
    ASSERT_EQ(mBatch->DoCommand(kBPCmdLoadPreset, const_cast<std::string*>(&preset)), 0);
    EXPECT_TRUE(Control<QAbstractButton>("tBtn", 2101)->isChecked());
    EXPECT_TRUE(Control<QAbstractButton>("tBtn", 2105)->isChecked());
    EXPECT_EQ(Control<QLabel>("TxCT", 4001)->text(), "WAVE");
    EXPECT_EQ(Control<QLabel>("stTW", 3000)->text().toStdString(), (mDir / "out").string());
}

TEST_F(BatchWindowTest, RemoveAndClearAskFirst)
{
    auto* remove = Control<QAbstractButton>("cBtn", 2215);
    auto* clear = Control<QAbstractButton>("cBtn", 2216);
    // Nothing to remove: a sheet on the batch window says so.
    const auto expectSheet = [this](const std::string& inMessage) {
        ASSERT_EQ(mAlerts.GetPendingSheetCount(), 1u);
        EXPECT_TRUE(mAlerts.GetLast().sheet);
        EXPECT_EQ(mAlerts.GetLast().parentWindow, static_cast<void*>(mWindow));
        EXPECT_EQ(mAlerts.GetLast().request.message, inMessage);
        EXPECT_TRUE(mAlerts.PressSheetButton(1));
    };
    clear->click(); // empty list
    expectSheet("Sorry, the table is empty.");
    const std::string a = Wave("a.wav"), b = Wave("b.wav");
    AddSample(a, -1, nullptr);
    AddSample(b, -1, nullptr);
    remove->click(); // nothing selected
    expectSheet("There are not selected items to remove. Please select first the items you wish to remove from the "
                "list.");
    EXPECT_EQ(mBatch->GetTracksCount(), 2u);
    std::int32_t one = 1;
    mBatch->DoCommand(kBPCmdSelectItem, &one);
    struct Case {
        std::int16_t button;
        std::uint32_t left;
    };
    for (const Case& c : {Case{2, 2}, Case{3, 1}}) { // Cancel keeps; Keep removes, documents stay
        mAlerts.QueueAnswer(c.button);
        remove->click();
        EXPECT_EQ(mBatch->GetTracksCount(), c.left) << c.button;
    }
    EXPECT_EQ(Name(1), "b");
}

TEST_F(BatchWindowTest, SheetsSendTheirValuesOnOKOnly)
{
    CXBatchProcessorCntrlGUI* panel = mWindow->GetPanel();
    // Output parameters: a kept rate shows as "As Source", not as a custom
    // rate; bits item 5 is 32-bit float; the separators cannot be chosen.
    Control<QAbstractButton>("cBtn", 4100)->click();
    auto* out = dynamic_cast<CXBPOutFilePrmsDLG*>(panel->GetLastSheet());
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(out->FindControlByID(TypeCode("ctrW"), 2200))->isChecked());
    auto* rate = qobject_cast<QComboBox*>(out->FindControlByID(TypeCode("popC"), 2300));
    EXPECT_EQ(rate->currentText(), "As Source");
    EXPECT_TRUE(rate->isEnabled());
    struct Separator {
        std::int32_t popup;
        int index;
    };
    for (const Separator& s : {Separator{2101, 3}, Separator{2102, 5}, Separator{2103, 4}, Separator{2300, 11}}) {
        auto* popup = qobject_cast<QComboBox*>(out->FindControlByID(TypeCode("popC"), s.popup));
        ASSERT_NE(popup, nullptr) << s.popup;
        const auto* model = qobject_cast<const QStandardItemModel*>(popup->model());
        ASSERT_NE(model, nullptr) << s.popup;
        EXPECT_FALSE(model->item(s.index)->isEnabled()) << s.popup << " item " << s.index + 1;
        EXPECT_FALSE(model->item(s.index)->isSelectable()) << s.popup << " item " << s.index + 1;
    }
    qobject_cast<QComboBox*>(out->FindControlByID(TypeCode("popC"), 2102))->setCurrentIndex(4);
    out->HandleCommand(kCmdDialogOK);
    EXPECT_EQ(mBatch->GetSettings().out.bits, 32);
    EXPECT_EQ(mBatch->GetSettings().out.float32, 1);
    EXPECT_EQ(mBatch->GetSettings().out.sampleRate, -1) << "the output keeps the source's rate";

    // Pitch: 12 semitones is a ratio of 2.
    Control<QAbstractButton>("cBtn", 2151)->click();
    auto* pitch = dynamic_cast<CXBPPitchChangerDLG*>(panel->GetLastSheet());
    ASSERT_NE(pitch, nullptr);
    pitch->GetSemitones()->setValue(12.0);
    EXPECT_EQ(pitch->GetRatioText()->text(), "2.000");
    pitch->HandleCommand(kCmdDialogOK);
    EXPECT_FLOAT_EQ(mBatch->GetPitchChangeValue(), 2.0f);

    // Normalise: the slider's minimum shows "-INF" and sends -96; a level
    // typed in the field moves the slider and is sent as typed, also when
    // OK comes before Return.
    Control<QAbstractButton>("cBtn", 2154)->click();
    auto* normalize = dynamic_cast<CXBPNormalizeToDLG*>(panel->GetLastSheet());
    ASSERT_NE(normalize, nullptr);
    normalize->GetSlider()->setValue(0);
    QDoubleSpinBox* field = normalize->GetField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "-INF");
    normalize->HandleCommand(kCmdDialogOK);
    EXPECT_FLOAT_EQ(mBatch->GetNormalizeToValue(), -96.0f);
    for (const bool pressReturn : {true, false}) {
        Control<QAbstractButton>("cBtn", 2154)->click();
        normalize = dynamic_cast<CXBPNormalizeToDLG*>(panel->GetLastSheet());
        ASSERT_NE(normalize, nullptr);
        field = normalize->GetField();
        field->selectAll();
        QTest::keyClicks(field, pressReturn ? "-0.5" : "-3.2");
        if (pressReturn) {
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(normalize->GetSlider()->value(),
                      std::lround(BatchViewRules::NormalizeTravelOfLevel(-0.5) * CXBPNormalizeToDLG::kTravel));
        }
        normalize->HandleCommand(kCmdDialogOK);
        EXPECT_FLOAT_EQ(mBatch->GetNormalizeToValue(), pressReturn ? -0.5f : -3.2f);
    }

    // Fades: Cancel sends nothing.
    Control<QAbstractButton>("cBtn", 2153)->click();
    auto* fades = dynamic_cast<CXBPFadeInOutDLG*>(panel->GetLastSheet());
    ASSERT_NE(fades, nullptr);
    qobject_cast<QSlider*>(fades->FindControlByID(TypeCode("stSL"), 2000))->setValue(1234);
    EXPECT_EQ(qobject_cast<QSpinBox*>(fades->FindControlByID(TypeCode("Enct"), 5000))->value(), 1234);
    fades->HandleCommand(kCmdDialogCancel);
    EXPECT_EQ(mBatch->GetFadeInValue(), 0u);
    QTest::qWait(0);
}

// For a user under de_DE Qt's fields would take "." as a thousands
// separator ("-1.5" read as -15) and show a comma where every other field
// of the program shows a point. The fractional fields read a point or a
// comma as the decimal point and show a point.
TEST_F(BatchWindowTest, FractionalFieldsReadAPointOrACommaUnderAGermanLocale)
{
    const struct StGermanNumbers {
        QLocale previous;
        StGermanNumbers() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~StGermanNumbers() { QLocale::setDefault(previous); }
    } german;
    CXBatchProcessorCntrlGUI* panel = mWindow->GetPanel();
    struct Case {
        const char* typed;
        float level;
        const char* shown;
    };
    const Case cases[] = {{"-1.5", -1.5f, "-1.5"}, {"-1,5", -1.5f, "-1.5"}, {"-12.25", -12.2f, "-12.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Control<QAbstractButton>("cBtn", 2154)->click();
        auto* normalize = dynamic_cast<CXBPNormalizeToDLG*>(panel->GetLastSheet());
        ASSERT_NE(normalize, nullptr);
        QDoubleSpinBox* field = normalize->GetField();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), c.shown);
        normalize->HandleCommand(kCmdDialogOK);
        EXPECT_FLOAT_EQ(mBatch->GetNormalizeToValue(), c.level);
    }
    // Semitones typed whole, confirmed by Return or by OK alone: 12 is a
    // ratio of 2, -12 one of 0.5.
    const std::pair<const char*, float> semitones[] = {{"1.5", 1.0905077f}, {"12,00", 2.0f}, {"-12", 0.5f}};
    for (const bool pressReturn : {true, false}) {
        for (const auto& [typed, ratio] : semitones) {
            SCOPED_TRACE(std::string(typed) + (pressReturn ? " Return" : " OK"));
            Control<QAbstractButton>("cBtn", 2151)->click();
            auto* pitch = dynamic_cast<CXBPPitchChangerDLG*>(panel->GetLastSheet());
            ASSERT_NE(pitch, nullptr);
            pitch->GetSemitones()->selectAll();
            QTest::keyClicks(pitch->GetSemitones(), typed);
            if (pressReturn)
                QTest::keyClick(pitch->GetSemitones(), Qt::Key_Return);
            pitch->HandleCommand(kCmdDialogOK);
            EXPECT_NEAR(mBatch->GetPitchChangeValue(), ratio, 1e-5f);
        }
    }
    QTest::qWait(0);
}

// A custom output rate typed below the field's 8000 Hz is confirmed as
// 8000, by Return or by OK alone, and the field shows it; before, Return put
// the field back at its earlier rate and the sheet closed with that rate,
// and OK alone took the earlier rate while the field showed the typed one.
TEST_F(BatchWindowTest, ACustomRateTypedOutsideItsRangeIsUsedAtTheNearestEnd)
{
    CXBatchProcessorCntrlGUI* panel = mWindow->GetPanel();
    struct Case {
        const char* typed;
        bool pressReturn;
        const char* shown; // after Return
        std::int32_t rate;
    };
    const Case cases[] = {{"500", true, "8000", 8000},         {"500", false, nullptr, 8000},
                          {"-0", true, "8000", 8000},          {"999999", true, "99999", 99999},
                          {"22050", false, nullptr, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.pressReturn ? " Return" : " OK"));
        Control<QAbstractButton>("cBtn", 4100)->click();
        auto* out = dynamic_cast<CXBPOutFilePrmsDLG*>(panel->GetLastSheet());
        ASSERT_NE(out, nullptr);
        qobject_cast<QCheckBox*>(out->FindControlByID(TypeCode("ctrW"), 2200))->setChecked(true);
        auto* field = qobject_cast<QSpinBox*>(out->FindControlByID(TypeCode("TxCT"), 2104));
        ASSERT_NE(field, nullptr);
        field->setValue(44100);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        if (c.pressReturn) {
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(field->text().toStdString(), c.shown);
        }
        out->HandleCommand(kCmdDialogOK);
        EXPECT_EQ(mBatch->GetSettings().out.sampleRate, c.rate);
    }
    QTest::qWait(0);
}

TEST_F(BatchWindowTest, ReplaceQuestionAnswersAndCancel)
{
    ScriptedModalRunner runner;
    struct Case {
        const char* pick; // null: cancel
        std::int32_t code;
    };
    for (const Case& c : {Case{"replace_1", 0}, Case{"newname_2", 1}, Case{nullptr, 3}}) {
        runner.mAction = [&c](QDialog& inDialog) {
            if (c.pick == nullptr) {
                inDialog.reject();
                return;
            }
            inDialog.findChild<QRadioButton*>(c.pick)->setChecked(true);
            inDialog.accept();
        };
        std::int32_t code = 1;
        EXPECT_EQ(CXBPReplaceFileDLG::ExecuteDialog(&code, "x.wav"), 0);
        EXPECT_EQ(code, c.code);
    }
    std::int32_t answer = -10000;
    runner.mAction = [](QDialog& inDialog) { inDialog.reject(); };
    EXPECT_EQ(CXBPReplaceFileDLG::AskForBatch(nullptr, "x.wav", &answer), -128);
}

TEST_F(BatchWindowTest, TableDropsAndClicks)
{
    CXBatchProcessorGUI* table = mWindow->GetTable();
    ASSERT_NE(table, nullptr);
    AddSample(Wave("one.wav"), -1, nullptr);
    AddSample(Wave("two.wav"), -1, nullptr);
    AddSample(Wave("three.wav"), -1, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 1)->text(), "001");

    // Three files dropped at line 3 become items 3 to 5, in order; one lies
    // in a folder whose name is not UTF-8 (legal on Linux), which a file
    // manager's URL sends percent-encoded.
    std::filesystem::create_directories(Path("d\xe9mo"));
    QByteArray list;
    for (const std::string& path : {Wave("d1.wav"), Wave("d\xe9mo/d2.wav"), Wave("d3.wav")})
        list += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    QMimeData files;
    files.setData("text/uri-list", list);
    ASSERT_TRUE(table->IsAcceptable(&files));
    const QPoint atLine3(10, 2 * 16 + 4); // the viewport's third row: line 3
    EXPECT_EQ(table->DropLineAt(atLine3), 3);
    QDragEnterEvent enter(atLine3, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(atLine3, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &move);
    EXPECT_EQ(table->GetDropPosition(), 3);
    QDropEvent drop(QPointF(atLine3), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(mBatch->GetTracksCount(), 6u);
    const char* order[] = {"one", "two", "d1", "d2", "d3", "three"};
    for (std::int32_t n = 1; n <= 6; ++n)
        EXPECT_EQ(Name(n), order[n - 1]);
    EXPECT_EQ(table->rowCount(), 6);

    // An editor's selection adds its range; a plain QMimeData with the same
    // type is refused without being read.
    CAudioSample* sample = mSamples.front();
    CAudioSelection range(kChannelBoth, 100, 900);
    sample->DoSetSelection(&range, 0);
    CXDragMimeData selection;
    selection.SetInProcess(TypeCode("SSeD"), sample);
    QMimeData foreign;
    foreign.setData(CXDragMimeData::MimeTypeFor(TypeCode("SSeD")), QByteArray("garbage"));
    EXPECT_FALSE(table->IsAcceptable(&foreign));
    EXPECT_EQ(table->ReceiveDrop(&foreign, 1), -1857);
    ASSERT_EQ(table->ReceiveDrop(&selection, 1), 0);
    ASSERT_EQ(mBatch->GetTracksCount(), 7u);
    EXPECT_EQ(mBatch->GetItemStart(1), 100u);
    EXPECT_EQ(mBatch->GetItemLength(1), 800u);

    // Open documents from the documents drawer: each editor's file once, in
    // the list's order, from the drop line on; the URL the drag also carries
    // is not added a second time. A drag of no editor document is refused.
    const std::string e1 = Wave("e1.wav"), e2 = Wave("e2.wav");
    CAudioGeneratorDocArray documents;
    documents.Append(CAudioGeneratorDocArray::kAudioFileEditorDoc, FSRef{e2});
    documents.Append(7, FSRef{});
    documents.Append(CAudioGeneratorDocArray::kAudioFileEditorDoc, FSRef{e1});
    documents.Append(CAudioGeneratorDocArray::kAudioFileEditorDoc, FSRef{e2});
    CXDragMimeData fromDrawer;
    fromDrawer.SetInProcess(CDocumentDragTask::kAddressFlavor, &documents);
    fromDrawer.setUrls({QUrl::fromLocalFile(QString::fromStdString(e2))});
    ASSERT_TRUE(table->IsAcceptable(&fromDrawer));
    ASSERT_EQ(table->ReceiveDrop(&fromDrawer, 2), 0);
    ASSERT_EQ(mBatch->GetTracksCount(), 9u);
    EXPECT_EQ(Name(2), "e2");
    EXPECT_EQ(Name(3), "e1");
    EXPECT_NE(Name(4), "e2");
    CAudioGeneratorDocArray noEditor;
    noEditor.Append(7, FSRef{});
    CXDragMimeData playListOnly;
    playListOnly.SetInProcess(CDocumentDragTask::kAddressFlavor, &noEditor);
    EXPECT_FALSE(table->IsAcceptable(&playListOnly));
    // Plain click on 5, Shift-click on 2: items 2 to 5.
    const auto rowPoint = [table](int inRow) { return table->visualItemRect(table->item(inRow, 2)).center(); };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(1));
    for (std::int32_t n = 1; n <= 7; ++n)
        EXPECT_EQ(mBatch->IsItemSelected(n), n >= 2 && n <= 5) << n;
    // Ctrl-click a selected item deselects it alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    EXPECT_FALSE(mBatch->IsItemSelected(3));
    EXPECT_TRUE(mBatch->IsItemSelected(4));
}

// The Length, From and To columns are written in the application's time
// format, and written anew when the user chooses another one.
TEST_F(BatchWindowTest, TableTimesFollowTheApplicationsTimeFormat)
{
    struct SetterGuard {
        SetterGuard() { CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter()); }
        ~SetterGuard() { CTimeDisplayerSetter::ReleaseTimeDisplayerSetter(); }
    } setter;
    CXBatchProcessorGUI table;
    table.SetManager(mBatch);
    // Half a second to one and a half of a two-second file at 44100 Hz.
    CAudioSelection range(kChannelBoth, 22050, 66150);
    ASSERT_NE(AddSample(Wave("times.wav", 88200), -1, &range), nullptr);
    ASSERT_EQ(table.rowCount(), 1);
    struct Case {
        std::int16_t mode;
        const char* length;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {1, "44100", "22050", "66150"},
        {3, "1000", "500", "1500"},
        {2, "1.00", "0.50", "1.50"},
        {0, "00:00:01:000", "00:00:00:500", "00:00:01:500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(c.mode), 0);
        EXPECT_EQ(table.item(0, 7)->text().toStdString(), c.length);
        EXPECT_EQ(table.item(0, 8)->text().toStdString(), c.from);
        EXPECT_EQ(table.item(0, 9)->text().toStdString(), c.to);
    }
    table.SetManager(nullptr);
}

TEST_F(BatchWindowTest, RegionDropsAddTheSelectedRegionAndNeverTheDragsFile)
{
    CXBatchProcessorGUI* table = mWindow->GetTable();
    ASSERT_NE(table, nullptr);
    AddSample(Wave("one.wav"), -1, nullptr);
    AddSample(Wave("two.wav"), -1, nullptr);
    CAudioSample* source = AddSample(Wave("regions.wav", 8000), -1, nullptr);
    ASSERT_NE(source, nullptr);
    AudioRegionParams add;
    add.start = 1500;
    add.end = 6500;
    ASSERT_EQ(source->DoCommand(kCmdAddRegion, &add), 0);
    ASSERT_NE(add.region, nullptr);
    const std::int16_t regionID = add.region->GetRegionID();

    // A region drag as the marker manager's region list makes it: the audio
    // object in process, and the region promised as a file for other programs.
    struct Case {
        const char* name;
        bool selected;
        OSStatus status;
        std::uint32_t items;
    };
    const Case cases[] = {
        {"no selected region: nothing", false, -1857, 3},
        {"the selected region at line 2", true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->DoSelectRegion(regionID, c.selected);
        ASSERT_EQ(source->GetSelectedAudioRegion() != nullptr, c.selected);
        int promisesKept = 0;
        CXDragMimeData drag;
        drag.SetInProcess(TypeCode("RgeD"), source);
        drag.SetPromisedFile([&promisesKept, this] {
            ++promisesKept;
            return Wave("promised.wav");
        });
        ASSERT_TRUE(table->IsAcceptable(&drag));
        const QPoint atLine2(10, 16 + 4);
        QDragEnterEvent enter(atLine2, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(atLine2, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        EXPECT_EQ(table->GetDropPosition(), 2);
        EXPECT_EQ(table->ReceiveDrop(&drag, table->GetDropPosition()), c.status);
        EXPECT_EQ(promisesKept, 0) << "the promised file is for other programs";
        ASSERT_EQ(mBatch->GetTracksCount(), c.items);
        EXPECT_EQ(table->rowCount(), static_cast<int>(c.items));
    }
    EXPECT_EQ(Name(1), "one");
    EXPECT_EQ(Name(3), "two");
    EXPECT_EQ(mBatch->GetItemStart(2), 1500u);
    EXPECT_EQ(mBatch->GetItemLength(2), 5000u);
    EXPECT_EQ(table->item(1, 8)->text().toStdString(), BatchViewRules::TimeText(1500, 44100.0f, 0));

    // A plain QMimeData with the region's MIME type is refused unread.
    QMimeData foreign;
    foreign.setData(CXDragMimeData::MimeTypeFor(TypeCode("RgeD")), QByteArray("\x01\x02"));
    EXPECT_FALSE(table->IsAcceptable(&foreign));
    EXPECT_EQ(table->ReceiveDrop(&foreign, 1), -1857);
    EXPECT_EQ(mBatch->GetTracksCount(), 4u);
}

// Records the application commands the table sends.
class RecordingApplication : public CXApplication {
public:
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        mCommands.push_back(inCommand);
        mPaths.push_back(ioParam != nullptr ? static_cast<const FSRef*>(ioParam)->path : std::string());
        return true;
    }
    std::vector<std::int32_t> mCommands;
    std::vector<std::string> mPaths;
};

TEST_F(BatchWindowTest, DroppedMp3IsConvertedOnOKAndNeverListed)
{
    RecordingApplication application;
    CXBatchProcessorGUI* table = mWindow->GetTable();
    ASSERT_NE(table, nullptr);
    const std::string mp3 = Path("song.mp3");
    std::ofstream(mp3) << "not decoded here";
    const std::string text = Path("notes.txt");
    std::ofstream(text) << "not audio";
    const auto urls = [](std::initializer_list<std::string> inPaths) {
        QList<QUrl> list;
        for (const std::string& path : inPaths)
            list.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        return list;
    };
    QMimeData onlyMp3, onlyText;
    onlyMp3.setUrls(urls({mp3}));
    onlyText.setUrls(urls({text}));
    EXPECT_TRUE(table->IsAcceptable(&onlyMp3));
    EXPECT_FALSE(table->IsAcceptable(&onlyText));

    // The MP3 between two audio files: they go in one after another at
    // position 1; the MP3 asks and, on OK only, goes to the conversion.
    struct Case {
        std::int16_t answer;
        std::size_t conversions;
    };
    for (const Case& c : {Case{2, 0}, Case{1, 1}}) {
        application.mCommands.clear();
        application.mPaths.clear();
        const std::uint32_t before = mBatch->GetTracksCount();
        const std::string a = Wave("a" + std::to_string(c.answer) + ".wav");
        const std::string b = Wave("b" + std::to_string(c.answer) + ".wav");
        QMimeData drop;
        drop.setUrls(urls({a, mp3, text, b}));
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(c.answer);
        EXPECT_EQ(table->ReceiveDrop(&drop, 1), 0);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_FALSE(mAlerts.GetLast().sheet);
        EXPECT_EQ(mAlerts.GetLast().request.message,
                  "This audio file needs to be converted to a standard audio file to work with it. Do you wish to "
                  "proceed?");
        ASSERT_EQ(mBatch->GetTracksCount(), before + 2) << c.answer;
        EXPECT_EQ(Name(1), "a" + std::to_string(c.answer));
        EXPECT_EQ(Name(2), "b" + std::to_string(c.answer));
        ASSERT_EQ(application.mCommands.size(), c.conversions);
        if (c.conversions != 0) {
            EXPECT_EQ(application.mCommands.front(), 12220);
            EXPECT_EQ(application.mPaths.front(), mp3);
        }
    }
}

} // namespace

namespace {

// The panel's run: each switch alone and all of them together, pressed in
// the window, run with the Run All button; every run writes the item's file
// at its length with no message.
TEST_F(BatchWindowTest, RunAllWritesTheFileWithEachSwitchAloneAndAllTogether)
{
    const std::string source = Wave("take.wav", 22050);
    ASSERT_NE(AddSample(source, -1, nullptr), nullptr);
    const fs::path out = mDir / "out";
    struct Case {
        const char* what;
        std::vector<std::int32_t> on;
    };
    // The effect chain's switch needs the chain the batch document gives
    // the processor, and a click on the dither button leaves its switch off
    // in this window: neither is among these.
    const Case cases[] = {
        {"DC offset", {0}}, {"pitch", {1}},   {"fades", {3}},
        {"normalise", {4}}, {"declick", {5}}, {"all", {0, 1, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t n = 0; n < 6; ++n) {
            auto* toggle = Control<QAbstractButton>("tBtn", 2100 + n);
            ASSERT_NE(toggle, nullptr);
            const bool wanted = std::find(c.on.begin(), c.on.end(), n) != c.on.end();
            if (toggle->isChecked() != wanted)
                QTest::mouseClick(toggle, Qt::LeftButton);
            ASSERT_EQ(mBatch->GetIsFuncOnByID(static_cast<std::uint32_t>(n)), wanted ? 1 : 0) << n;
        }
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        mAlerts.ClearRecords();
        auto* run = Control<QAbstractButton>("cBtn", 4200);
        ASSERT_NE(run, nullptr);
        QTest::mouseClick(run, Qt::LeftButton);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(out))
            written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(edtest::ReadFile(written.front().string()).size(), 22050u * 2);
    }
}

// A run of several short files can be stopped: the run shows its progress
// dialog from the start and looks for Stop before each file, though no step
// lasts long enough to show progress of its own. The file in hand is
// finished, those written stay, nothing half written is left, and the panel
// says how many files were done.
TEST_F(BatchWindowTest, StopDuringARunOfShortFilesEndsItBetweenFiles)
{
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_NE(AddSample(Wave(name, 441), -1, nullptr), nullptr);
    const fs::path out = mDir / "out";
    auto* status = Control<QLabel>("stTW", 2251);
    auto* run = Control<QAbstractButton>("cBtn", 4200);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(run, nullptr);
    struct Case {
        int eventsBeforeStop; // -1: no stop
        std::size_t written;
        const char* status;
    };
    for (const Case& c : {Case{1, 1, "Stopped: 1 of 3 files processed"},
                          Case{2, 2, "Stopped: 2 of 3 files processed"}, Case{-1, 3, "Done"}}) {
        SCOPED_TRACE(c.eventsBeforeStop);
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        mAlerts.ClearRecords();
        // The clock stands still: no step's progress ever falls due, as with
        // files that each take less than the dialog's redraw interval.
        auto* window = new ScriptedProgressWindow();
        CProgressBarUser::AssignProgressBarImp(
            new CXProgressDLG(std::unique_ptr<ProgressWindow>(window), [] { return 1000u; }));
        // Each check before a file takes one waiting event: the click on
        // Stop arrives while the file before it is processed.
        for (int n = 0; n < c.eventsBeforeStop; ++n)
            window->QueueCommand(0);
        if (c.eventsBeforeStop >= 0)
            window->PressStop();
        QTest::mouseClick(run, Qt::LeftButton);
        const std::string title = window->GetControlText(ProgressWindow::kTitleTextID);
        const bool shown = window->GetBringToFrontCount() > 0;
        const bool visible = window->IsVisible();
        CProgressBarUser::ReleaseProgressBarImp();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(visible);
        EXPECT_EQ(title, "Batch Processor");
        EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        EXPECT_EQ(status->text().toStdString(), c.status);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(out)) {
            written.push_back(entry.path().filename().string());
            EXPECT_EQ(edtest::ReadFile(entry.path().string()).size(), 441u * 2) << written.back();
        }
        std::sort(written.begin(), written.end());
        ASSERT_EQ(written.size(), c.written);
        for (std::size_t n = 0; n < written.size(); ++n)
            EXPECT_EQ(written[n].front(), "abc"[n]) << written[n];
    }
}

} // namespace
