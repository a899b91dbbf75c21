// The PlayList document: PlayList files saved and opened again, damaged
// files, and the record's window fields.

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXPLSetAllPauseToDLG.h"
#include "CXPlayListCDTrackPrmsDLG.h"
#include "CXPlayListRegionPrmsDLG.h"
#include "CXSheetDLG.h"
#include "CXSheetChoices.h"
#include "CTimePoller.h"
#include "CXMultiEditNumCntrl.h"
#include "CXViewCreator.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListPositionGUI.h"
#include "CTransportUser.h"
#include "CXWindow.h"
#include "CPlayListRegion.h"
#include "DocumentTestSupport.h"
#include "FileKind.h"

namespace {

using namespace doctest;

struct UndoBlockPeek : CPlayList {
    static std::vector<unsigned char> Take(CPlayList* inPlayList)
    {
        MemoryStream stream;
        const auto prepare = &UndoBlockPeek::PrepareFullDataUndoSelf;
        EXPECT_EQ((inPlayList->*prepare)(nullptr, &stream), 0);
        return stream.Bytes();
    }
};

class PlayListDocumentTest : public DocumentTest {
protected:
    PlayListDocumentTest()
    {
        mDoc = new CPlayListDoc();
        EXPECT_EQ(mDoc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
    }

    std::string Sound(const std::string& inName, std::size_t inFrames, float inValue)
    {
        SoundData data;
        data.rate = 44100;
        data.channels = 2;
        data.samples.assign(inFrames * 2, inValue);
        data.frames = static_cast<sf_count_t>(inFrames);
        const std::string path = Path(inName);
        EXPECT_TRUE(WriteSound(path, data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    }

    // A region of the file through the PlayList's add command.
    std::int32_t Add(CPlayListDoc* inDoc, const std::string& inPath, std::int64_t inFrom = -1, std::int64_t inTo = -1)
    {
        auto* sample = new CAudioSample();
        EXPECT_EQ(sample->Initialize(FSRef{inPath}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        const bool whole = inFrom < 0;
        CPLNewTrackPrms request(sample, -1, whole ? 1 : 0, whole ? 0 : inFrom, whole ? 0 : inTo, 0, 1, 0);
        sample->Release(nullptr);
        EXPECT_EQ(inDoc->GetPlayList()->DoCommand(kPLCmdAddRegion, &request), 0);
        return request.GetTrackRef() != nullptr ? request.GetTrackRef()->GetItemID() : 0;
    }

    CPlayListDoc* mDoc = nullptr; // deleted with the document list
};

TEST_F(PlayListDocumentTest, ASavedPlayListOpensAgainWithTheSameRegionsAndCDTracks)
{
    const std::int32_t a = Add(mDoc, Sound("a.wav", 60000, 0.25f));
    const std::int32_t b = Add(mDoc, Sound("b.wav", 90000, -0.25f), 1000, 50000);
    ASSERT_GT(b, 0);
    ASSERT_EQ(mDoc->GetPlayList()->DoSetRegionGain(a, 0.5f), 0);
    ASSERT_EQ(mDoc->GetPlayList()->DoSetCDTrackISRCCode(mDoc->GetPlayList()->CDIndexToCDTrackID(2),
                                                         CXString("USRC17607839"), true),
              0);
    // The pause before the first track is the PlayList's own value, not the
    // track's: it comes back with the file too.
    ASSERT_EQ(mDoc->GetPlayList()->DoSetCDTrackPause(mDoc->GetPlayList()->CDIndexToCDTrackID(1), 132300, false), 0);
    EXPECT_TRUE(mDoc->IsModified());
    const std::vector<unsigned char> before = UndoBlockPeek::Take(mDoc->GetPlayList());

    // A new name without an extension gets ".pls".
    ASSERT_EQ(mDoc->DoSaveAs(Path("Album"), false), 0);
    const std::string file = Path("Album.pls");
    EXPECT_EQ(SniffFileKind(file), FileKind::kPlayList);
    EXPECT_FALSE(mDoc->IsModified());
    FSRef saved;
    ASSERT_EQ(mDoc->GetFileSpecifier(&saved), 0);
    EXPECT_EQ(saved.path, file);
    // The name with ".pls" is an existing file the save dialog did not ask
    // about: the user is asked, and Cancel leaves the file as it was.
    const std::string written = ReadBytes(file);
    ASSERT_EQ(mDoc->GetPlayList()->DoSetCDTrackPause(mDoc->GetPlayList()->CDIndexToCDTrackID(1), 88200, false), 0);
    mAlerts.QueueAnswer(2);
    EXPECT_EQ(mDoc->DoSaveAs(Path("Album"), false), kStatusUserCanceled);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(ReadBytes(file), written);
    ASSERT_EQ(mDoc->GetPlayList()->DoSetCDTrackPause(mDoc->GetPlayList()->CDIndexToCDTrackID(1), 132300, false), 0);

    auto* fresh = new CPlayListDoc();
    ASSERT_EQ(fresh->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
    FSRef none;
    EXPECT_EQ(fresh->GetFileSpecifier(&none), 2404);
    EXPECT_EQ(fresh->DoRevert(), 0);
    ASSERT_EQ(fresh->DoOpen(file), 0);
    EXPECT_EQ(fresh->GetPlayList()->GetFirstCDTrackPause(), 132300u);
    EXPECT_EQ(UndoBlockPeek::Take(fresh->GetPlayList()), before);
    EXPECT_FALSE(fresh->IsModified());
    EXPECT_EQ(mAlerts.GetCount(), 1u);
}

// The file keeps its texts in Mac Roman: a save that cannot keep a text as
// typed still writes the file, and then names the text in a caution, each
// time the file is written; texts Mac Roman holds bring no caution.
TEST_F(PlayListDocumentTest, ASaveNamesTheTextsTheFileCannotKeepAsTyped)
{
    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    CPlayList* playList = mDoc->GetPlayList();
    const std::int32_t track = playList->CDIndexToCDTrackID(1);
    ASSERT_EQ(playList->DoSetCDTrackTitle(track, CXString("Café")), 0);
    ASSERT_EQ(mDoc->DoSaveAs(Path("Plain"), false), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;

    ASSERT_EQ(playList->DoSetCDTrackTitle(track, CXString("日本語")), 0);
    const std::string file = Path("Album.pls");
    const std::function<OSStatus()> saves[] = {[&] { return mDoc->DoSaveAs(file, false); },
                                               [&] { return mDoc->DoSave(); },
                                               [&] { return mDoc->DoSaveACopyAs(Path("Copy.pls"), false); }};
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(saves[i](), 0);
        ASSERT_EQ(mAlerts.GetCount(), i + 1);
        const AlertRequest& told = mAlerts.GetLast().request;
        EXPECT_EQ(told.kind, kAlertCautionAlert);
        EXPECT_NE(told.message.find("was saved"), std::string::npos) << told.message;
        EXPECT_NE(told.message.find("Track 1 title: \"日本語\""), std::string::npos) << told.message;
    }
    EXPECT_FALSE(mDoc->IsModified());
    EXPECT_EQ(SniffFileKind(file), FileKind::kPlayList);
    EXPECT_EQ(SniffFileKind(Path("Copy.pls")), FileKind::kPlayList);
}

// Where each insert-effects window stood when it was first shown. A window
// that a window manager frames is placed by its frame only when it is
// placed before it is shown; moved afterwards, before the manager has told
// its frame, it lands lower or higher by the frame's title bar.
class FirstShowPlaces : public QObject {
public:
    FirstShowPlaces() { QCoreApplication::instance()->installEventFilter(this); }
    ~FirstShowPlaces() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<QPoint> places;

protected:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override
    {
        if (inEvent->type() == QEvent::Show)
            if (auto* window = dynamic_cast<CXAudioSendsMixerWnd*>(inObject); window != nullptr && window->isWindow())
                places.push_back(window->pos());
        return false;
    }
};

// The PlayList file keeps where the window and the insert-effects window
// were and whether they were shown; a record without them leaves an
// insert-effects window hidden.
TEST_F(PlayListDocumentTest, TheWindowAndTheInsertEffectsWindowComeBackWhereTheyWere)
{
    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    ASSERT_EQ(mDoc->OpenWindow(), 0);
    auto* window = dynamic_cast<QWidget*>(mDoc->GetDocWindow());
    ASSERT_NE(window, nullptr);
    // Places that fit the test screen: a stored place that does not fit is
    // moved in when it is read.
    const QRect screen = window->screen()->availableGeometry();
    window->resize(std::min(600, screen.width() / 2), std::min(400, screen.height() / 2));
    window->move(screen.left() + std::max(0, std::min(40, screen.width() - window->frameGeometry().width())),
                 screen.top() + 90);
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdInsertEffx, nullptr));
    QWidget* mixer = mDoc->GetMixerWindow();
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(mixer->isVisible());
    mixer->move(std::max(screen.left(), screen.right() - mixer->frameGeometry().width() - 20),
                std::max(screen.top(), std::min(screen.top() + 330, screen.bottom() - mixer->frameGeometry().height())));
    const QRect frame = window->frameGeometry();
    const QRect mixerFrame = mixer->frameGeometry();
    ASSERT_EQ(mDoc->DoSaveAs(Path("Placed.pls"), false), 0);
    window->hide();
    mixer->hide();

    auto* fresh = new CPlayListDoc();
    ASSERT_EQ(fresh->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
    FirstShowPlaces shown;
    ASSERT_EQ(fresh->DoOpen(Path("Placed.pls")), 0);
    ASSERT_EQ(shown.places.size(), 1u);
    EXPECT_EQ(shown.places.front(), mixerFrame.topLeft()) << "placed before it is shown";
    const auto* again = dynamic_cast<const QWidget*>(fresh->GetDocWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    // The place; the size may differ by the frame's few pixels, a fault of
    // the bounds' record shared by every document.
    EXPECT_EQ(again->frameGeometry().topLeft(), frame.topLeft());
    ASSERT_NE(fresh->GetMixerWindow(), nullptr);
    EXPECT_TRUE(fresh->GetMixerWindow()->isVisible());
    EXPECT_EQ(fresh->GetMixerWindow()->frameGeometry().topLeft(), mixerFrame.topLeft());

    // Saved hidden, both come back hidden.
    fresh->GetMixerWindow()->hide();
    dynamic_cast<QWidget*>(fresh->GetDocWindow())->hide();
    ASSERT_EQ(fresh->DoSaveAs(Path("Hidden.pls"), false), 0);
    ASSERT_EQ(mDoc->DoOpen(Path("Hidden.pls")), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(mixer->isVisible());
}

TEST_F(PlayListDocumentTest, ADamagedFileGivesOneAlertAndLeavesThePlayListAndTheFile)
{
    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    ASSERT_EQ(mDoc->DoSaveAs(Path("good.pls"), false), 0);
    const std::string good = ReadBytes(Path("good.pls"));
    const std::vector<unsigned char> before = UndoBlockPeek::Take(mDoc->GetPlayList());
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string foreign = good;
    foreign[3] = 8;
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut by its last byte", good.substr(0, good.size() - 1)},
        {"another record", foreign},
        {"text", "just some text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".pls");
        {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
            std::fclose(out);
        }
        mAlerts.ClearRecords();
        EXPECT_NE(mDoc->DoOpen(path), 0);
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(UndoBlockPeek::Take(mDoc->GetPlayList()), before);
        EXPECT_FALSE(mDoc->IsModified());
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }

    // Through the Open command, on a PlayList with changes: the question
    // first, then the file; the damaged file replaces nothing, and the
    // PlayList keeps its regions and its modified mark.
    Add(mDoc, Sound("b.wav", 30000, -0.25f));
    ASSERT_TRUE(mDoc->IsModified());
    const std::vector<unsigned char> changed = UndoBlockPeek::Take(mDoc->GetPlayList());
    mAlerts.ClearRecords();
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    mDialogs.QueueChooseFile(Path("cut by its last byte.pls"));
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdOpenPlayList, nullptr));
    EXPECT_EQ(mAlerts.GetCount(), 2u) << "the question and the load alert";
    EXPECT_EQ(UndoBlockPeek::Take(mDoc->GetPlayList()), changed);
    EXPECT_TRUE(mDoc->IsModified());
}

// A save killed at any moment leaves the old file or the new one whole: a
// child process saves over and over and is killed after a growing delay.
TEST_F(PlayListDocumentTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    const std::string target = Path("Album.pls");
    ASSERT_EQ(mDoc->DoSaveAs(target, false), 0);
    const std::string before = ReadBytes(target);
    for (int n = 0; n < 40; ++n)
        Add(mDoc, Path("a.wav"), n * 100, n * 100 + 5000);
    ASSERT_EQ(mDoc->DoSaveACopyAs(Path("new.pls"), false), 0);
    const std::string after = ReadBytes(Path("new.pls"));
    ASSERT_NE(before, after);

    ExpectKilledSavesLeaveOldOrNew(target, before, after, [&] { mDoc->DoSaveACopyAs(target, true); });
}

} // namespace

namespace {

TEST_F(PlayListDocumentTest, SetAllPausesSheetSetsEveryLaterPauseAndRemembersTheChoices)
{
    CXSheetChoices::Reset();
    auto* fresh = new CPlayListDoc();
    ASSERT_EQ(fresh->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
    EXPECT_EQ(CXSheetChoices::Get().pauseMilliseconds, CPlayList::GetPLDefaultPauseValue())
        << "the first sheet offers the PlayList's default pause";
    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    Add(mDoc, Sound("b.wav", 90000, -0.25f));
    Add(mDoc, Sound("c.wav", 90000, 0.5f));
    ASSERT_EQ(mDoc->GetCDTracksCount(), 3u);
    CXWindow window("CXPLSetAllPauseToDLG", "PlayList");
    mDoc->SetDocWindow(&window);
    const auto openSheet = [&window]() -> CXPLSetAllPauseToDLG* {
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (auto* sheet = dynamic_cast<CXPLSetAllPauseToDLG*>(widget); sheet != nullptr && sheet->GetResult() == 0)
                return sheet;
        return nullptr;
    };

    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdSetAllPausesDialog, nullptr));
    CXPLSetAllPauseToDLG* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPauseField()->GetValue(), static_cast<std::int32_t>(CPlayList::GetPLDefaultPauseValue()));
    EXPECT_EQ(sheet->GetFirstTrackBox()->GetValue(), 0);
    EXPECT_EQ(sheet->GetShiftBox()->GetValue(), 1);
    sheet->GetPauseField()->SetValue(1000);
    sheet->GetShiftBox()->SetValue(0);
    sheet->ProcessCommand(kCmdDialogOK);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (std::int32_t index = 2; index <= 3; ++index)
        EXPECT_EQ(mDoc->GetPlayList()->GetCDTrackPrmsByCDIndex(index)->GetCDTrackPause(), 44100u) << index;

    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdSetAllPausesDialog, nullptr));
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPauseField()->GetValue(), 1000) << "the last confirmed pause";
    EXPECT_EQ(sheet->GetShiftBox()->GetValue(), 0);
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mDoc->SetDocWindow(nullptr);
    CXSheetChoices::Reset();
}

} // namespace

TEST_F(PlayListDocumentTest, TheParameterSheetsOpenOnTheWindowOrTellThatThePlayListIsEmpty)
{
    CXWindow window("CXPlayListDocWnd", "PlayList");
    mDoc->SetDocWindow(&window);
    const auto sheets = [&window]() {
        int count = 0;
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (dynamic_cast<CXPlayListRegionPrmsDLG*>(widget) != nullptr ||
                dynamic_cast<CXPlayListCDTrackPrmsDLG*>(widget) != nullptr)
                ++count;
        return count;
    };
    // Empty: the alert, no sheet.
    for (std::int32_t command : {CPlayListDoc::kCmdEditRegionPrms, CPlayListDoc::kCmdEditCDTrackPrms}) {
        ASSERT_TRUE(mDoc->ObeyCommand(command, nullptr));
        EXPECT_TRUE(mAlerts.GetRecords().size() > 0 &&
                    mAlerts.GetRecords().back().request.message == "Sorry, the PlayList is empty.")
            << command;
    }
    EXPECT_EQ(sheets(), 0);

    Add(mDoc, Sound("a.wav", 60000, 0.25f));
    const std::int32_t second = Add(mDoc, Sound("b.wav", 60000, -0.25f));
    const std::size_t alerts = mAlerts.GetRecords().size();
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdEditRegionPrms, const_cast<std::int32_t*>(&second)));
    EXPECT_EQ(sheets(), 1);
    std::int32_t none = 0;
    ASSERT_TRUE(mDoc->ObeyCommand(CPlayListDoc::kCmdEditCDTrackPrms, &none));
    EXPECT_EQ(sheets(), 2) << "an ID that names no CD track opens the first";
    EXPECT_EQ(mAlerts.GetRecords().size(), alerts);
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (auto* sheet = dynamic_cast<CXSheetDLG*>(widget))
            sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mDoc->SetDocWindow(nullptr);
}

TEST_F(PlayListDocumentTest, ThePositionReadoutFollowsThePlayListWhileItPlays)
{
    const bool ownPoller = CTimePoller::GetTimePoller() == nullptr;
    if (ownPoller) {
        ASSERT_EQ(CTimePoller::CreateTimePollerStaticInstance(), 0);
    }
    auto* doc = new CPlayListDoc();
    ASSERT_EQ(doc->Initialize(mManager->GetAudioManager(), nullptr, 0), 0);
    Add(doc, Sound("played.wav", 88200, 0.25f));
    ASSERT_EQ(doc->OpenWindow(), 0);
    auto* field = CXViewCreator::FindOrCreate<CXMultiEditNumCntrl>(doc->GetDocWindow(), 1221);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), 0);

    // The audio thread's cycles move the position; the next time poll shows
    // it, as the editor's readout follows its file.
    CPlayList* playList = doc->GetPlayList();
    ASSERT_EQ(playList->DoCommand(kTransportCmdPlay, nullptr), 0);
    std::vector<float> left(512), right(512);
    float* out[2] = {left.data(), right.data()};
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::uint32_t produced = 0;
        ASSERT_EQ(playList->FillAudioBuffers(out, 2, 512, &produced, 0, 44100.0f, 0), 0);
    }
    const std::uint32_t reached = playList->GetCurrentRelativePosition();
    ASSERT_GT(reached, 0u);
    CTimePoller::GetTimePoller()->SpendTime(EventRecord{});
    QCoreApplication::processEvents();
    // In the display's unit (the time display mode other tests may have
    // left: milliseconds or frames).
    auto* window = dynamic_cast<CXPlayListDocWnd*>(doc->GetDocWindow());
    ASSERT_NE(window, nullptr);
    const std::int64_t shown =
        CXPlayListPositionGUI::FramesToShown(reached, window->GetPositionDisplay()->GetDisplayMode(), 44100.0f);
    EXPECT_GT(field->GetValue(), 0);
    EXPECT_NEAR(field->GetValue(), static_cast<double>(shown), 1.0);
    ASSERT_EQ(playList->DoCommand(kTransportCmdStop, nullptr), 0);
    if (ownPoller)
        CTimePoller::DisposeTimePollerStaticInstance();
}
