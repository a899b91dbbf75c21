// The plug-in instrument documents on a synchronous duplex Null device with
// the system's LV2 instruments and the loopback MIDI network: notes sent to
// the document's port sound on its channel only, the gain sliders follow a
// replaced plug-in, the Effx button shows the insert effects, the project
// record read by hand, back (with the chosen program shown again), and
// refused when damaged or when its instrument is gone.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CAUPlugInManager.h"
#include "CAUiDoc.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CCoreMIDIClient.h"
#include "CEffectSlotWindow.h"
#include "CLV2World.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIInPort.h"
#include "CMIDIPort.h"
#include "CPlugInInstrumentDoc.h"
#include "CSlotPlugInManager.h"
#include "CVSTPlugInManager.h"
#include "CVSTPlugInSlotManager.h"
#include "CVSTiDoc.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXDialogWindow.h"
#include "CXEffxMIDIPrmsDLG.h"
#include "CXInstrumentWnd.h"
#include "CXMenu.h"
#include "CXMIDIPortGUI.h"
#include "CXMenuController.h"
#include "CXMessageSlider.h"
#include "CXMidiChannelEditCntrl.h"
#include "CXSlider.h"
#include "CXView.h"
#include "DocumentTestSupport.h"
#include "MasterMixOnNullDevice.h"
#include "LString.h"
#include "StEnvironmentVariable.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

using namespace doctest;

constexpr std::uint32_t kFrames = 256;
constexpr const char* kJX10 = "http://drobilla.net/plugins/mda/JX10";
constexpr const char* kKarsVST = "/usr/lib/vst/Kars-vst.so";
constexpr const char* kKars = "http://distrho.sf.net/plugins/Kars";
constexpr const char* kOrgan = "http://gareus.org/oss/lv2/b_synth";

std::uint32_t BigEndian32(const std::vector<unsigned char>& inBytes, std::size_t inAt)
{
    return (std::uint32_t{inBytes.at(inAt)} << 24) | (std::uint32_t{inBytes.at(inAt + 1)} << 16) |
           (std::uint32_t{inBytes.at(inAt + 2)} << 8) | inBytes.at(inAt + 3);
}

void PutBigEndian32(std::vector<unsigned char>& ioBytes, std::size_t inAt, std::uint32_t inValue)
{
    for (int i = 0; i < 4; ++i)
        ioBytes.at(inAt + i) = static_cast<unsigned char>(inValue >> (24 - 8 * i));
}

double RmsDB(const std::vector<float>& inSamples)
{
    double sum = 0.0;
    for (float sample : inSamples)
        sum += double{sample} * sample;
    const double rms = inSamples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(inSamples.size()));
    return rms > 0.0 ? 20.0 * std::log10(rms) : -400.0;
}

// An editor window that only knows whether it is shown.
class FakeEditorWindow : public CEffectSlotWindow {
public:
    bool IsVisible() const override { return mVisible; }
    void Show() override { mVisible = true; }
    void Close() override { mVisible = false; }
    void SetTitle(const char*) override {}
    Rect GetBounds() const override { return Rect{}; }
    void MoveTo(std::int16_t, std::int16_t) override {}

private:
    bool mVisible = false;
};

CEffectSlotWindow* MakeFakeEditor(CAudioEffectControl*, CAudioEffect*, CEffectSlotWindow::Kind)
{
    return new FakeEditorWindow;
}

class InstrumentDocumentsTest : public DocumentTest {
protected:
    InstrumentDocumentsTest()
    {
        ::setenv("LV2_PATH", "/usr/lib/lv2", 1);
        CLV2World::Reload();
        EXPECT_EQ(CAUPlugInManager::CreateAUPlugInManagerStaticInstance(), 0);
        CAUPlugInManager::GetAUPlugInManager()->Initialize();
        // The VST instruments: DPF's Kars alone.
        const fs::path vst = mDir / "vst";
        fs::create_directories(vst);
        if (fs::exists(kKarsVST))
            fs::create_symlink(kKarsVST, vst / "Kars-vst.so");
        ::setenv("VST_PATH", vst.c_str(), 1);
        EXPECT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);
        EXPECT_EQ(CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance(), 0);
        CVSTPlugInManager::GetVSTPlugInManager()->Initialize();
        mPreviousVSTSlots = CSlotPlugInManager::GetVSTPlugInManager();
        InstallVSTPlugInsInSlots();
        mPreviousFactory = CEffectSlotWindow::SetFactory(&MakeFakeEditor);

        mMidiChoice.emplace("VELMORA_MIDI", "loopback");
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        mKeys = CLoopbackMidiNetwork::AddSource("Keys", "Out");
        mClient = new CCoreMIDIClient;
        EXPECT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        EXPECT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);

    }
    ~InstrumentDocumentsTest() override
    {
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            delete document;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        mMidiChoice.reset();
        CEffectSlotWindow::SetFactory(mPreviousFactory);
        CSlotPlugInManager::SetVSTPlugInManager(mPreviousVSTSlots);
        CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance();
        CAUPlugInManager::DisposeAUPlugInManagerStaticInstance();
        ::unsetenv("VST_PATH");
    }

    // The 0-based position of an instrument in the instrument list, or -1.
    static std::int32_t InstrumentIndex(const char* inURI)
    {
        const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn(std::string(inURI));
        if (entry == nullptr)
            return -1;
        CSlotPlugInManager::UnitDescription words;
        words.words[0] = entry->description.componentType;
        words.words[1] = entry->description.componentSubType;
        words.words[2] = entry->description.componentManufacturer;
        std::uint32_t index = 0;
        if (!CSlotPlugInManager::GetAUPlugInManager()->GetPlugInIndexByDescription(1, words, &index))
            return -1;
        return static_cast<std::int32_t>(index);
    }

    // DPF's Kars as a slot holds it, as a VST and as an LV2 instrument (an
    // index of -1 when that one is not installed).
    struct KarsSlot {
        const char* name;
        std::int32_t kind;
        std::int32_t index;
    };
    static std::vector<KarsSlot> KarsSlots()
    {
        return {{"Kars (VST)", CAudioEffectControl::kKindVSTInstrument,
                 CVSTPlugInManager::GetVSTPlugInManager()->GetNumOfSynths() == 1 ? 1 : -1},
                {"Kars (LV2)", CAudioEffectControl::kKindUnitInstrument, InstrumentIndex(kKars)}};
    }

    // Opened through the document manager's command, as the menus do.
    CAUiDoc* Open(const char* inURI)
    {
        OpenInstrumentParams open;
        open.index = InstrumentIndex(inURI);
        if (open.index < 0)
            return nullptr;
        EXPECT_EQ(mManager->DoCommand(kAGMgrCmdOpenLV2Instrument, &open), 0);
        return dynamic_cast<CAUiDoc*>(open.document);
    }

    void Send(std::initializer_list<std::uint8_t> inBytes)
    {
        const std::vector<std::uint8_t> bytes(inBytes);
        ASSERT_TRUE(CLoopbackMidiNetwork::SendFromSource(mKeys, bytes.data(), bytes.size()));
    }

    // The interleaved output of inCycles cycles.
    std::vector<float> Run(std::size_t inCycles)
    {
        std::vector<float> out;
        EXPECT_EQ(mAudio.Device().RunCycles(static_cast<std::uint32_t>(inCycles), nullptr, &out), inCycles);
        return out;
    }

    // The "Keys" source from a port selector's menu, then the channel with
    // the field's arrows, one click at a time.
    static void PickKeysAndChannel(CXMIDIPortGUI& ioSelector, std::uint16_t inChannel)
    {
        QMenu* menu = ioSelector.GetMenu()->GetMacMenuH();
        ASSERT_GE(menu->actions().size(), 3);
        menu->actions().at(2)->trigger();
        CXMidiChannelEditCntrl* field = ioSelector.GetChannelField();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->GetUpArrow(), nullptr);
        for (int guard = 0; field->GetMidiChannelCode() != inChannel && guard < 20; ++guard) {
            QWidget* arrow = field->GetMidiChannelCode() < inChannel ? static_cast<QWidget*>(field->GetUpArrow())
                                                                     : field->GetDownArrow();
            QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
        }
    }

    // The user picks the "Keys" source and a channel (1 to 16) in the window.
    static void ChoosePort(CAUiDoc& ioDocument, std::uint16_t inChannel)
    {
        CXMIDIPortGUI* view = ioDocument.GetMIDIPortGUI();
        ASSERT_NE(view, nullptr);
        PickKeysAndChannel(*view, inChannel);
        ASSERT_NE(ioDocument.GetMIDIInPort(), nullptr);
        EXPECT_EQ(ioDocument.GetMIDIInPort()->MIDIPortGetSelectedDevice(), 0);
        EXPECT_EQ(ioDocument.GetMIDIInPort()->GetMidiInputChannel(), inChannel - 1);
    }

    // The sheet the slot panel opened last (installed as the application
    // installs it).
    static inline QPointer<CXEffxMIDIPrmsDLG> sSheet;
    static OSStatus OpenSheet(QWidget* inParent, CCommandHandler* inOwner, CMIDIInPort* inPort)
    {
        CXEffxMIDIPrmsDLG* sheet = nullptr;
        const OSStatus status = CXEffxMIDIPrmsDLG::ExecuteDialog(inParent, inOwner, inPort, &sheet);
        sSheet = sheet;
        return status;
    }

    // The user opens the MIDI sheet from the instrument window's slot panel
    // (then in sSheet).
    static void OpenMIDISheet(CAUiDoc& ioDocument)
    {
        CXAudioEffectControlGUI* panel = ioDocument.GetInstrumentWindow()->GetSlotPanel();
        ASSERT_NE(panel, nullptr);
        const auto previous = CXAudioEffectControlGUI::sMIDIPrmsSheet;
        CXAudioEffectControlGUI::sMIDIPrmsSheet = &OpenSheet;
        sSheet = nullptr;
        const OSStatus opened = panel->DoEffxSetMIDIPrms();
        CXAudioEffectControlGUI::sMIDIPrmsSheet = previous;
        ASSERT_EQ(opened, 0);
        ASSERT_FALSE(sSheet.isNull());
    }

    // The user opens the MIDI sheet, picks the "Keys" source and a channel
    // (1 to 16), and closes it with OK.
    static void ChooseInSheet(CAUiDoc& ioDocument, std::uint16_t inChannel)
    {
        OpenMIDISheet(ioDocument);
        ASSERT_FALSE(::testing::Test::HasFailure());
        ASSERT_NE(sSheet->GetPortSelector(), nullptr);
        PickKeysAndChannel(*sSheet->GetPortSelector(), inChannel);
        ASSERT_FALSE(::testing::Test::HasFailure());
        sSheet->ProcessCommand(kCmdDialogOK);
        EXPECT_TRUE(QTest::qWaitFor([] { return sSheet.isNull(); }, 20000));
        // The port that feeds the plug-in took the choice.
        CMIDIInPort* port = ioDocument.GetEffectControl()->GetMIDIInPort();
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->MIDIPortGetSelectedDevice(), 0);
        EXPECT_EQ(port->GetMidiInputChannel(), inChannel - 1);
    }

    // The user moves the left gain slider (linked: both sides).
    static void MoveGain(CAUiDoc& ioDocument, double inDB)
    {
        CXAudioGeneratorGainCtrlGUI* gain = ioDocument.GetInstrumentWindow()->GetGainView();
        CXMessageSlider* slider = gain->GetLeftSlider();
        ASSERT_NE(slider, nullptr);
        SliderValueMsg moved{};
        moved.normValue = slider->TableValue2Norm(inDB);
        moved.tableValue = inDB;
        gain->ListenToMessageFromController(kMsgGainSliderLeft, &moved);
    }

    MasterMixOnNullDevice mAudio{*mManager, kFrames, 48000.0};
    CCoreMIDIClient* mClient = nullptr;
    std::optional<StEnvironmentVariable> mMidiChoice;
    std::uint32_t mKeys = 0;
    CEffectSlotWindow::Factory mPreviousFactory = nullptr;
    CSlotPlugInManager* mPreviousVSTSlots = nullptr;
};

// The port is set in the instrument window or in the effect's MIDI sheet; a
// note on the chosen channel sounds, one on the next channel does not.
TEST_F(InstrumentDocumentsTest, ANoteSoundsOnTheChosenChannelOnly)
{
    const struct {
        const char* where;
        void (*choose)(CAUiDoc&, std::uint16_t);
    } cases[] = {{"the instrument window", &ChoosePort}, {"the effect's MIDI sheet", &ChooseInSheet}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        CAUiDoc* document = Open(kJX10);
        if (document == nullptr)
            GTEST_SKIP() << "mda JX10 is not installed";
        ASSERT_NE(document->GetDocWindow(), nullptr);
        EXPECT_TRUE(document->GetDocWindow()->isVisible());
        EXPECT_NE(document->GetDocWindow()->windowTitle().toStdString().find("JX10"), std::string::npos);
        EXPECT_EQ(document->GetEffectControl()->GetAudioEffectType(), CAudioEffectControl::kKindUnitInstrument);
        c.choose(*document, 2);
        ASSERT_FALSE(HasFailure());

        Run(4);
        Send({0x92, 60, 100}); // channel 3
        EXPECT_LT(RmsDB(Run(40)), -90.0) << "a note on another channel";
        Send({0x91, 60, 100}); // channel 2
        EXPECT_GT(RmsDB(Run(40)), -40.0);
        Send({0x81, 60, 0});

        // The file commands are off for a document without a file.
        bool enabled = true;
        bool mark = false;
        std::string text;
        document->AskForCommandStatus(static_cast<std::int32_t>(TypeCode("save")), enabled, mark, text);
        EXPECT_FALSE(enabled);
        delete document;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The channel field answers the mouse as the program's other number fields:
// a double-click asks for the channel, which reaches the port at once.
TEST_F(InstrumentDocumentsTest, AChannelTypedAfterADoubleClickReachesThePort)
{
    CAUiDoc* document = Open(kJX10);
    if (document == nullptr)
        GTEST_SKIP() << "mda JX10 is not installed";
    ScriptedModalRunner runner;
    auto typeChannel = [&](CXMidiChannelEditCntrl& ioField, const char* inTyped) {
        runner.mAction = [inTyped](QDialog& ioDialog) {
            auto* entry = ioDialog.findChild<QLineEdit*>("txtI_2000");
            ASSERT_NE(entry, nullptr);
            entry->clear();
            QTest::keyClicks(entry, inTyped);
            QTest::keyClick(entry, Qt::Key_Return);
        };
        const int runs = runner.mRuns;
        QTest::mouseDClick(&ioField, Qt::LeftButton, Qt::NoModifier, ioField.rect().center());
        EXPECT_EQ(runner.mRuns, runs + 1) << "the double-click asks for the channel";
    };

    CXMIDIPortGUI* view = document->GetMIDIPortGUI();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetChannelField(), nullptr);
    typeChannel(*view->GetChannelField(), "5");
    EXPECT_EQ(view->GetChannelField()->GetMidiChannelCode(), 5);
    EXPECT_EQ(document->GetMIDIInPort()->GetMidiInputChannel(), 4);

    // The same field in the effect's MIDI sheet.
    OpenMIDISheet(*document);
    ASSERT_FALSE(HasFailure());
    CXMidiChannelEditCntrl* sheetField = sSheet->GetPortSelector()->GetChannelField();
    ASSERT_NE(sheetField, nullptr);
    typeChannel(*sheetField, "12");
    EXPECT_EQ(sheetField->GetMidiChannelCode(), 12);
    sSheet->ProcessCommand(kCmdDialogOK);
    EXPECT_TRUE(QTest::qWaitFor([] { return sSheet.isNull(); }, 20000));
    ASSERT_NE(document->GetEffectControl()->GetMIDIInPort(), nullptr);
    EXPECT_EQ(document->GetEffectControl()->GetMIDIInPort()->GetMidiInputChannel(), 11);
}

// JX10 replaced by DPF's Kars in the slot, as a VST and as an LV2 plug-in
// (one output, fed to both channels): the window's gain sliders move the
// new plug-in. Kars' string decays (from a noise burst that differs from note
// to note), so the sliders move within one held note: 0 dB in four windows,
// -6 dB in the middle one.
TEST_F(InstrumentDocumentsTest, TheGainSlidersFollowAReplacedPlugIn)
{
    const std::vector<KarsSlot> cases = KarsSlots();
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.index < 0)
            continue;
        CAUiDoc* document = Open(kJX10);
        if (document == nullptr)
            GTEST_SKIP() << "mda JX10 is not installed";
        ++ran;
        ChoosePort(*document, 1);
        CAudioEffectControl* slot = document->GetEffectControl();
        CAudioEffectControl::NewEffectMsg replace{c.kind, c.index};
        ASSERT_EQ(slot->DoCommand(kSlotCmdNewEffect, &replace), 0);
        ASSERT_NE(slot->GetAudioEffect(), nullptr);
        Str255 name = {0};
        ASSERT_EQ(slot->GetAudioEffect()->GetEffectName(name), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Kars");
        EXPECT_EQ(document->GetInstrumentWindow()->GetGainView()->GetManager(),
                  static_cast<CManager*>(slot->GetAudioEffect()));
        // The port followed the slot's, keeping the user's source and channel.
        ASSERT_NE(document->GetMIDIInPort(), nullptr);
        EXPECT_EQ(document->GetMIDIInPort(), slot->GetMIDIInPort());
        EXPECT_EQ(document->GetMIDIInPort()->MIDIPortGetSelectedDevice(), 0);
        EXPECT_EQ(document->GetMIDIInPort()->GetMidiInputChannel(), 0);

        Run(4);
        Send({0x90, 57, 100});
        Run(40);
        constexpr std::size_t kWindow = 32;
        double level[5] = {};
        for (std::size_t w = 0; w < 5; ++w) {
            MoveGain(*document, w == 2 ? -6.0 : 0.0);
            level[w] = RmsDB(Run(kWindow));
        }
        EXPECT_GT(level[0], -40.0);
        // The string's decay is smooth: the cubic through the four windows at
        // 0 dB gives the level the middle one would have had.
        const double expected = (-level[0] + 4.0 * level[1] + 4.0 * level[3] - level[4]) / 6.0;
        EXPECT_NEAR(std::pow(10.0, (level[2] - expected) / 20.0), std::pow(10.0, -6.0 / 20.0), 0.02 * 0.5)
            << level[0] << " " << level[1] << " " << level[2] << " " << level[3] << " " << level[4];
        delete document;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (ran == 0)
        GTEST_SKIP() << "Kars is not installed";
}

// The record of an LV2 instrument by hand: type 8, version 4.2, bounds, the
// slot's kind, slots, the scan's identity words, the slot's data, mixer and
// MIDI fields, visibility and the URI after them; read back into a new
// document; refused when its instrument or port is gone or when it is cut.
TEST_F(InstrumentDocumentsTest, TheRecordByHandBackAndRefused)
{
    // The organ keeps a few allocations past its cleanup: its library stays
    // loaded so that the leak check knows them as its own.
    ::dlopen("/usr/lib/lv2/b_synth/b_synth.so", RTLD_NOW | RTLD_NODELETE);
    CAUiDoc* document = Open(kOrgan);
    if (document == nullptr)
        GTEST_SKIP() << "setBfree is not installed";
    // The organ's upper manual listens on channel 1.
    ChoosePort(*document, 1);
    Run(4);
    Send({0x90, 60, 110});
    EXPECT_GT(RmsDB(Run(60)), -40.0);
    Send({0x80, 60, 0});
    document->GetDocWindow()->move(210, 140);
    document->ShowHideMixerWnd(true);
    document->Hide();
    QCoreApplication::processEvents();
    const QRect frame = document->GetDocWindow()->frameGeometry();

    MemoryStream stream;
    std::uint32_t length = 0;
    ASSERT_EQ(document->WriteProjectData(&stream, &length), 0);
    const std::vector<unsigned char> bytes = stream.Bytes();
    ASSERT_EQ(length, bytes.size());
    const CLV2World::PlugInEntry* entry = CLV2World::Get().FindPlugIn(std::string(kOrgan));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(BigEndian32(bytes, 0), 8u);
    EXPECT_EQ(BigEndian32(bytes, 4), 0x40866666u) << "4.2";
    EXPECT_EQ(static_cast<std::int16_t>(BigEndian32(bytes, 8) >> 16), frame.top());
    EXPECT_EQ(static_cast<std::int16_t>(BigEndian32(bytes, 8) & 0xFFFF), frame.left());
    EXPECT_EQ(BigEndian32(bytes, 16), 5u);
    EXPECT_EQ(BigEndian32(bytes, 20), document->GetEffectControl()->GetNumOfInsertEffects());
    EXPECT_EQ(BigEndian32(bytes, 24), entry->description.componentType);
    EXPECT_EQ(BigEndian32(bytes, 28), entry->description.componentSubType);
    EXPECT_EQ(BigEndian32(bytes, 32), entry->description.componentManufacturer);
    MemoryStream slotData;
    ASSERT_EQ(document->GetEffectControl()->WriteProjectData(&slotData, nullptr), 0);
    std::size_t at = 44 + slotData.Bytes().size();
    EXPECT_EQ(BigEndian32(bytes, at), 1u) << "mixer";
    EXPECT_EQ(BigEndian32(bytes, at + 12), 0u) << "the mixer hid with the document";
    at += 16;
    EXPECT_EQ(BigEndian32(bytes, at), 1u) << "MIDI port";
    at += 4 + CMIDIPort::kProjectRecordSize;
    EXPECT_EQ(BigEndian32(bytes, at), 0u) << "hidden";
    const std::string uri(kOrgan);
    EXPECT_EQ(BigEndian32(bytes, at + 4), uri.size());
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), bytes.end()).substr(0, uri.size()),
              uri);
    delete document;

    // Back: the organ, hidden, where it was, on channel 1; a note sounds once shown.
    auto* loaded = new CAUiDoc();
    MemoryStream reader(bytes);
    std::uint32_t read = 0;
    ASSERT_EQ(loaded->ReadProjectData(&reader, &read), 0);
    EXPECT_EQ(read, bytes.size());
    EXPECT_EQ(loaded->GetInstrumentIndex(), InstrumentIndex(kOrgan));
    EXPECT_FALSE(loaded->GetDocWindow()->isVisible());
    EXPECT_EQ(loaded->GetDocWindow()->frameGeometry().topLeft(), frame.topLeft());
    ASSERT_NE(loaded->GetMIDIInPort(), nullptr);
    EXPECT_EQ(loaded->GetMIDIInPort()->GetMidiInputChannel(), 0);
    EXPECT_EQ(loaded->GetMIDIInPort()->MIDIPortGetSelectedDevice(), 0);
    EXPECT_EQ(loaded->GetMIDIPortGUI()->GetChannelField()->GetMidiChannelCode(), 1);
    loaded->Show();
    Run(4);
    Send({0x90, 64, 110});
    EXPECT_GT(RmsDB(Run(60)), -40.0);
    delete loaded;

    // Damaged records leave no document standing.
    std::vector<unsigned char> otherType = bytes;
    PutBigEndian32(otherType, 0, 6);
    std::vector<unsigned char> wrongType = bytes;
    PutBigEndian32(wrongType, 0, 3);
    std::vector<unsigned char> gone = bytes;
    PutBigEndian32(gone, 28, entry->description.componentSubType ^ 0x5A5A5A5Au);
    std::vector<unsigned char> otherURI = bytes;
    otherURI.back() ^= 0x01;
    struct Case {
        const char* name;
        std::vector<unsigned char> record;
        OSStatus status;
    };
    const Case cases[] = {
        {"a type-6 record is read like one of type 8", otherType, 0},
        {"another document type", wrongType, 5923},
        {"instrument not installed", gone, -9371},
        {"another plug-in's URI", otherURI, -9371},
        {"cut in the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 14), -39},
        {"cut in the slot's data", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 60), 1},
        {"cut before the URI", std::vector<unsigned char>(bytes.begin(), bytes.end() - 8), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* reading = new CAUiDoc();
        MemoryStream damaged(c.record);
        const OSStatus status = reading->ReadProjectData(&damaged, nullptr);
        if (c.status == 1)
            EXPECT_NE(status, 0);
        else
            EXPECT_EQ(status, c.status);
        delete reading;
    }
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
}

// The VST instrument's record by hand (type 6, 4.1, bounds, kind 3, unique
// ID, slots, the slot's data, mixer, port, visibility), one of version 4.0
// without the visibility, and one naming a plug-in that is not installed.
TEST_F(InstrumentDocumentsTest, TheVSTInstrumentRecord)
{
    if (CVSTPlugInManager::GetVSTPlugInManager()->GetNumOfSynths() != 1)
        GTEST_SKIP() << "Kars is not installed";
    OpenInstrumentParams open;
    open.index = 1;
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdOpenVSTInstrument, &open), 0);
    auto* document = dynamic_cast<CVSTiDoc*>(open.document);
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->GetDocWindow()->windowTitle().toStdString().find("Kars"), std::string::npos);
    document->Hide();
    MemoryStream stream;
    ASSERT_EQ(document->WriteProjectData(&stream, nullptr), 0);
    const std::vector<unsigned char> bytes = stream.Bytes();
    EXPECT_EQ(BigEndian32(bytes, 0), 6u);
    EXPECT_EQ(BigEndian32(bytes, 4), 0x40833333u) << "4.1";
    EXPECT_EQ(BigEndian32(bytes, 16), 3u);
    EXPECT_EQ(static_cast<std::int32_t>(BigEndian32(bytes, 20)), document->GetEffectControl()->GetAudioEffectID());
    EXPECT_EQ(BigEndian32(bytes, 24), document->GetEffectControl()->GetNumOfInsertEffects());
    MemoryStream slotData;
    ASSERT_EQ(document->GetEffectControl()->WriteProjectData(&slotData, nullptr), 0);
    const std::size_t mixerAt = 28 + slotData.Bytes().size();
    EXPECT_EQ(BigEndian32(bytes, mixerAt), 0u) << "no mixer window";
    EXPECT_EQ(BigEndian32(bytes, mixerAt + 4), 1u) << "MIDI port";
    EXPECT_EQ(bytes.size(), mixerAt + 8 + CMIDIPort::kProjectRecordSize + 4);
    EXPECT_EQ(BigEndian32(bytes, bytes.size() - 4), 0u) << "hidden";
    delete document;

    std::vector<unsigned char> version40(bytes.begin(), bytes.end() - 4);
    PutBigEndian32(version40, 4, 0x40800000u);
    std::vector<unsigned char> gone = bytes;
    PutBigEndian32(gone, 20, BigEndian32(bytes, 20) ^ 0x01010101u);
    struct Case {
        const char* name;
        std::vector<unsigned char> record;
        OSStatus status;
        bool visible;
    };
    const Case cases[] = {
        {"4.1", bytes, 0, false},
        {"4.0 stays shown", version40, 0, true},
        {"not installed", gone, -9372, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* loaded = new CVSTiDoc();
        MemoryStream reader(c.record);
        EXPECT_EQ(loaded->ReadProjectData(&reader, nullptr), c.status);
        if (c.status == 0) {
            EXPECT_EQ(loaded->GetDocWindow()->isVisible(), c.visible);
            EXPECT_EQ(loaded->GetEffectControl()->GetAudioEffectType(), CAudioEffectControl::kKindVSTInstrument);
        } else {
            EXPECT_EQ(loaded->GetDocWindow(), nullptr) << "refused before anything was built";
        }
        delete loaded;
    }
}

// The slot panel's pop-up of an instrument window names the loaded plug-in:
// no built-in item, least of all the empty slot's, carries the check mark,
// neither when the window opens, nor after the slot emptied in the pop-up
// was given the plug-in again, nor once the project record was read back.
TEST_F(InstrumentDocumentsTest, ThePlugInPopUpMarksTheLoadedPlugIn)
{
    const std::vector<KarsSlot> cases = KarsSlots();
    const auto checked = [](CPlugInInstrumentDoc& inDocument) {
        CXAudioEffectControlGUI* panel = inDocument.GetInstrumentWindow()->GetSlotPanel();
        std::vector<std::string> texts;
        for (const QAction* action : panel->GetEffectsMenu()->GetMacMenuH()->actions())
            if (action->isChecked())
                texts.push_back(action->text().toStdString());
        return texts;
    };
    const auto title = [](CPlugInInstrumentDoc& inDocument) {
        return inDocument.GetInstrumentWindow()->GetSlotPanel()->GetEffectsButton()->text().toStdString();
    };
    int ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.index < 0)
            continue;
        ++ran;
        const bool vst = c.kind == CAudioEffectControl::kKindVSTInstrument;
        OpenInstrumentParams open;
        open.index = c.index;
        ASSERT_EQ(mManager->DoCommand(vst ? kAGMgrCmdOpenVSTInstrument : kAGMgrCmdOpenLV2Instrument, &open), 0);
        auto* document = dynamic_cast<CPlugInInstrumentDoc*>(open.document);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(checked(*document), std::vector<std::string>{});
        EXPECT_EQ(title(*document), "Kars");

        // The empty slot chosen in the pop-up is marked; the plug-in put back
        // takes the mark away again.
        CXAudioEffectControlGUI* panel = document->GetInstrumentWindow()->GetSlotPanel();
        const QAction* empty = panel->GetEffectsMenu()->GetMacMenuH()->actions().at(0);
        ASSERT_EQ(panel->DoUserSelectedEffectCntrl(1, 0), 0);
        ASSERT_FALSE(document->GetEffectControl()->IsAudioEffectLoaded());
        EXPECT_EQ(checked(*document), std::vector<std::string>{empty->text().toStdString()});
        CAudioEffectControl::NewEffectMsg back{c.kind, c.index};
        ASSERT_EQ(document->GetEffectControl()->DoCommand(kSlotCmdNewEffect, &back), 0);
        EXPECT_EQ(checked(*document), std::vector<std::string>{});
        EXPECT_EQ(title(*document), "Kars");

        document->Hide();
        MemoryStream stream;
        ASSERT_EQ(document->WriteProjectData(&stream, nullptr), 0);
        delete document;
        CPlugInInstrumentDoc* loaded = vst ? static_cast<CPlugInInstrumentDoc*>(new CVSTiDoc())
                                           : static_cast<CPlugInInstrumentDoc*>(new CAUiDoc());
        MemoryStream reader(stream.Bytes());
        ASSERT_EQ(loaded->ReadProjectData(&reader, nullptr), 0);
        EXPECT_EQ(checked(*loaded), std::vector<std::string>{});
        EXPECT_EQ(title(*loaded), "Kars");
        delete loaded;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (ran == 0)
        GTEST_SKIP() << "Kars is not installed";
}

TEST_F(InstrumentDocumentsTest, WithoutAMIDIClientThereIsNoPort)
{
    CMIDIClient::SetCurrentMIDIClient(nullptr);
    CAUiDoc* document = Open(kJX10);
    if (document == nullptr)
        GTEST_SKIP() << "mda JX10 is not installed";
    EXPECT_EQ(document->GetMIDIInPort(), nullptr);
    MemoryStream stream;
    ASSERT_EQ(document->WriteProjectData(&stream, nullptr), 0);
    std::vector<unsigned char> bytes = stream.Bytes();
    MemoryStream slotData;
    ASSERT_EQ(document->GetEffectControl()->WriteProjectData(&slotData, nullptr), 0);
    const std::size_t flagAt = 44 + slotData.Bytes().size() + 4;
    EXPECT_EQ(BigEndian32(bytes, flagAt), 0u);
    delete document;

    // The same record claiming a port's data is refused.
    std::vector<unsigned char> withPort(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(flagAt));
    withPort.insert(withPort.end(), {0, 0, 0, 1});
    withPort.insert(withPort.end(), CMIDIPort::kProjectRecordSize, 0);
    withPort.insert(withPort.end(), bytes.begin() + static_cast<std::ptrdiff_t>(flagAt + 4), bytes.end());
    auto* loaded = new CAUiDoc();
    MemoryStream reader(withPort);
    EXPECT_EQ(loaded->ReadProjectData(&reader, nullptr), 5924);
    delete loaded;
    CMIDIClient::SetCurrentMIDIClient(mClient);
}

TEST_F(InstrumentDocumentsTest, HidingClosesTheEditorAndTheMixer)
{
    CAUiDoc* document = Open(kJX10);
    if (document == nullptr)
        GTEST_SKIP() << "mda JX10 is not installed";
    CAudioEffectControl* slot = document->GetEffectControl();
    ASSERT_EQ(slot->DoCommand(kSlotCmdOpenEditWnd, nullptr), 0);
    ASSERT_NE(slot->GetEditorWindow(), nullptr);
    EXPECT_TRUE(slot->GetEditorWindow()->IsVisible());
    document->ShowHideMixerWnd(true);
    ASSERT_TRUE(document->IsMixerWndVisible());
    document->Hide();
    EXPECT_FALSE(slot->GetEditorWindow() != nullptr && slot->GetEditorWindow()->IsVisible());
    EXPECT_FALSE(document->IsMixerWndVisible());
    EXPECT_FALSE(document->GetDocWindow()->isVisible());
}

// The window's Effx button shows the instrument's insert effects.
TEST_F(InstrumentDocumentsTest, TheEffxButtonShowsTheInsertEffects)
{
    CAUiDoc* document = Open(kJX10);
    if (document == nullptr)
        GTEST_SKIP() << "mda JX10 is not installed";
    QWidget* placeholder = document->GetDocWindow()->FindControlByID(TypeCode("cBtn"), kMsgEffectsButton);
    ASSERT_NE(placeholder, nullptr);
    QWidget* button = CXView::GetXViewRef(placeholder);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    EXPECT_TRUE(document->IsMixerWndVisible());
}

// A program chosen in the window comes back with the record, in the plug-in
// and in the window's program menu.
TEST_F(InstrumentDocumentsTest, TheChosenProgramIsShownAgainOnceReadBack)
{
    CAUiDoc* document = Open(kJX10);
    if (document == nullptr)
        GTEST_SKIP() << "mda JX10 is not installed";
    CXAudioEffectControlGUI* panel = document->GetInstrumentWindow()->GetSlotPanel();
    ASSERT_GT(panel->GetProgramMenu()->count(), 3);
    ASSERT_EQ(panel->DoUserSelectedProgramCntrl(4), 0);
    const std::string chosen = panel->GetProgramMenu()->currentText().toStdString();
    ASSERT_EQ(document->GetEffectControl()->GetCurrentProgram(), 3u);
    MemoryStream stream;
    ASSERT_EQ(document->WriteProjectData(&stream, nullptr), 0);
    delete document;

    auto* loaded = new CAUiDoc();
    MemoryStream reader(stream.Bytes());
    ASSERT_EQ(loaded->ReadProjectData(&reader, nullptr), 0);
    EXPECT_EQ(loaded->GetEffectControl()->GetCurrentProgram(), 3u);
    const QComboBox* menu = loaded->GetInstrumentWindow()->GetSlotPanel()->GetProgramMenu();
    EXPECT_EQ(menu->currentIndex(), 3);
    EXPECT_EQ(menu->currentText().toStdString(), chosen);
    delete loaded;
}

TEST_F(InstrumentDocumentsTest, AnInstrumentThatCannotBeMadeLeavesNoDocument)
{
    OpenInstrumentParams open;
    open.index = static_cast<std::int32_t>(CAUPlugInManager::GetAUPlugInManager()->GetNumOfSynths()) + 5;
    EXPECT_NE(mManager->DoCommand(kAGMgrCmdOpenLV2Instrument, &open), 0);
    EXPECT_EQ(open.document, nullptr);
    EXPECT_TRUE(CAudioGeneratorDoc::GetAudioGeneratorDocList().empty());
    EXPECT_FALSE(mAlerts.GetRecords().empty());
}

} // namespace
