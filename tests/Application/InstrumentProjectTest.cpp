// Instrument documents opened from the application's instrument menu
// commands, saved in a project and re-created from it in a new start: DPF's
// Kars as a VST instrument and setBfree's organ as an LV2 instrument, each
// with its window, port and channel; a project whose VST instrument is gone
// asks and loads the rest.
#include "AppTestSupport.h"
#include "PlugInFoldersTestSupport.h"

#include <optional>

#include <QCoreApplication>

#include <dlfcn.h>

#include "CAUPlugInManager.h"
#include "CAUiDoc.h"
#include "CAudioEffectControl.h"
#include "CAudioGeneratorDoc.h"
#include "CLV2World.h"
#include "CMIDIInPort.h"
#include "CProjectManager.h"
#include "CVSTPlugInManager.h"
#include "CVSTiDoc.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

constexpr const char* kKarsVST = "/usr/lib/vst/Kars-vst.so";
constexpr const char* kOrganBundle = "/usr/lib/lv2/b_synth";

template <typename Document>
std::vector<Document*> Open()
{
    std::vector<Document*> found;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* typed = dynamic_cast<Document*>(document); typed != nullptr && !document->IsClosed())
            found.push_back(typed);
    return found;
}

class InstrumentProjectTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (!fs::exists(kKarsVST) || !fs::exists(kOrganBundle))
            GTEST_SKIP() << "Kars (VST) or setBfree is not installed";
        mInstalledDialogs.emplace(mDialogs);
        // The organ keeps a few allocations past its cleanup: its library
        // stays loaded so that the leak check knows them as its own.
        ::dlopen((std::string(kOrganBundle) + "/b_synth.so").c_str(), RTLD_NOW | RTLD_NODELETE);
        // Kars alone in the VST folder; the organ and the LV2 core in the LV2 one.
        mFolders.emplace(fs::path(Home()) / "plug-ins", std::initializer_list<const char*>{
                                                            "core.lv2", "atom.lv2", "midi.lv2", "urid.lv2", "b_synth"});
        mKars = mFolders->VSTFolder() / "Kars-vst.so";
        fs::create_symlink(kKarsVST, mKars);
    }
    void TearDown() override
    {
        mFolders.reset();
        mInstalledDialogs.reset();
        AppFixture::TearDown();
    }
    void Quit(RecordingApp& ioApp)
    {
        for (int i = 0; i < 4; ++i)
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        EXPECT_EQ(ioApp.DoQuit(TypeCode("ask ")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedFileDialogs mDialogs;
    std::optional<StInstalledFileDialogs> mInstalledDialogs;
    std::optional<StPlugInFolders> mFolders;
    fs::path mKars;
};

TEST_F(InstrumentProjectTest, InstrumentsComeBackFromAProject)
{
    const std::string project = (fs::path(Home()) / "Instruments.prj").string();
    QPoint karsAt;
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mAlerts.ClearRecords(); // the question about scanning the new VST folder
        // The first entries of the VST and LV2 instrument menus.
        EXPECT_TRUE(app.ObeyCommand(9000, nullptr));
        EXPECT_TRUE(app.ObeyCommand(7000, nullptr));
        ASSERT_EQ(Open<CVSTiDoc>().size(), 1u);
        ASSERT_EQ(Open<CAUiDoc>().size(), 1u);
        CVSTiDoc* kars = Open<CVSTiDoc>()[0];
        CAUiDoc* organ = Open<CAUiDoc>()[0];
        EXPECT_NE(kars->GetDocWindow()->windowTitle().toStdString().find("Kars"), std::string::npos);
        EXPECT_EQ(kars->GetEffectControl()->GetAudioEffectType(), CAudioEffectControl::kKindVSTInstrument);
        EXPECT_EQ(organ->GetEffectControl()->GetAudioEffectType(), CAudioEffectControl::kKindUnitInstrument);
        kars->GetDocWindow()->move(100, 100); // a place that fits the screen comes back exactly
        QCoreApplication::processEvents();
        karsAt = kars->GetDocWindow()->frameGeometry().topLeft();
        ASSERT_NE(kars->GetMIDIInPort(), nullptr);
        std::int32_t channel = 6;
        ASSERT_EQ(kars->GetMIDIInPort()->DoCommand(kMIDIPortCmdSetInputChannel, &channel), 0);
        organ->Hide();
        CProjectManager* manager = CProjectManager::GetProjectManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->DoSaveAs(project, false), 0);
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
        Quit(app);
    }
    const std::string bytes = ReadAll(project);
    EXPECT_NE(bytes.find(std::string("\0\0\0\6", 4)), std::string::npos);
    EXPECT_NE(bytes.find("http://gareus.org/oss/lv2/b_synth"), std::string::npos);

    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mAlerts.ClearRecords();
        ASSERT_EQ(app.OpenDocument(project), 0);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << "nothing was open: nothing to ask about";
        ASSERT_EQ(Open<CVSTiDoc>().size(), 1u);
        ASSERT_EQ(Open<CAUiDoc>().size(), 1u);
        CVSTiDoc* kars = Open<CVSTiDoc>()[0];
        CAUiDoc* organ = Open<CAUiDoc>()[0];
        EXPECT_EQ(kars->GetEffectControl()->GetAudioEffectType(), CAudioEffectControl::kKindVSTInstrument);
        EXPECT_TRUE(kars->GetDocWindow()->isVisible());
        EXPECT_EQ(kars->GetDocWindow()->frameGeometry().topLeft(), karsAt);
        ASSERT_NE(kars->GetMIDIInPort(), nullptr);
        EXPECT_EQ(kars->GetMIDIInPort()->GetMidiInputChannel(), 6);
        EXPECT_FALSE(organ->GetDocWindow()->isVisible());
        EXPECT_NE(organ->GetDocWindow()->windowTitle().toStdString().find("setBfree"), std::string::npos)
            << organ->GetDocWindow()->windowTitle().toStdString();
        Quit(app);
    }

    // Kars gone: the project asks, Skip loads the organ alone.
    fs::remove(mKars);
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(kAlertStdAlertOKButton); // Skip
        ASSERT_EQ(app.OpenDocument(project), 0);
        EXPECT_TRUE(Open<CVSTiDoc>().empty());
        EXPECT_EQ(Open<CAUiDoc>().size(), 1u);
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        Quit(app);
    }
}

} // namespace
