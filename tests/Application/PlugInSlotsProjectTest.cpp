// Effect chains with a VST and an LV2 effect, stored (an audio file's in a
// project, the batch processor's in its preset) and read at a later start:
// the parameters come back; a plug-in that is gone by then leaves its slot
// empty with one message, and the rest still opens.
#include "AppTestSupport.h"
#include "PlugInFoldersTestSupport.h"

#include <map>
#include <optional>
#include <string>

#include <QCoreApplication>

#include "CAUPlugInManager.h"
#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSample.h"
#include "CAudioSendsMgr.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CLV2World.h"
#include "CProjectManager.h"
#include "CVSTPlugInManager.h"

using namespace apptest;

namespace {

constexpr const char* kBitcrushVST = "/usr/lib/vst/MaBitcrush-vst.so";
constexpr const char* kAmpBundle = "/usr/lib/lv2/eg-amp.lv2";

// The slots of the chain that hold each plug-in, and the values set on them.
constexpr std::uint32_t kVSTSlot = 1;
constexpr std::uint32_t kLV2Slot = 2;
constexpr float kVSTValue = 0.125f;
constexpr float kLV2Value = 0.75f;

CAudioFileEditorDoc* OpenEditor()
{
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && !document->IsClosed())
            return editor;
    return nullptr;
}

CAudioSendsMgr* ChainOf(CAudioFileEditorDoc* inEditor)
{
    return inEditor != nullptr ? dynamic_cast<CAudioSendsMgr*>(inEditor->GetAudioSample()->GetAudioSendsManager())
                               : nullptr;
}

void SetParameter(CAudioEffectControl* inSlot, float inValue)
{
    CAudioEffect::SetParameterMsg message{0, inValue};
    ASSERT_EQ(inSlot->GetAudioEffect()->DoCommand(kEffCmdSetParameterValue, &message), 0);
}

class PlugInSlotsProjectTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (!fs::exists(kBitcrushVST) || !fs::exists(kAmpBundle))
            GTEST_SKIP() << "MaBitcrush (VST) or the LV2 example amplifier is not installed";
        mInstalledDialogs.emplace(mDialogs);
        mFolders.emplace(fs::path(Home()) / "plug-ins",
                         std::initializer_list<const char*>{"core.lv2", "atom.lv2", "urid.lv2", "units.lv2"});
        mVST = mFolders->VSTFolder() / "MaBitcrush-vst.so";
        fs::create_symlink(kBitcrushVST, mVST);
        mLV2 = mFolders->LV2Folder() / "eg-amp.lv2";
        fs::create_directory_symlink(kAmpBundle, mLV2);
        CLV2World::Reload();
        mWave = fs::path(Home()) / "Tone.wav";
        WriteWave(mWave);
        mProject = (fs::path(Home()) / "Effects.prj").string();
    }
    void TearDown() override
    {
        mFolders.reset();
        mInstalledDialogs.reset();
        AppFixture::TearDown();
    }

    // The VST effect in one slot and the LV2 one in the next, each with its
    // first parameter set; their names as the slots show them are kept.
    void FillChain(CAudioSendsMgr* ioChain)
    {
        ASSERT_NE(ioChain, nullptr);
        // The first entry of each list (the VST list counts from 1, the LV2 one from 0).
        const CAudioEffectControl::NewEffectMsg vst{CAudioEffectControl::kKindVSTEffect, 1};
        const CAudioEffectControl::NewEffectMsg lv2{CAudioEffectControl::kKindUnitEffect, 0};
        ASSERT_EQ(ioChain->GetEffectControl(kVSTSlot)->DoNewEffect(&vst), 0);
        ASSERT_EQ(ioChain->GetEffectControl(kLV2Slot)->DoNewEffect(&lv2), 0);
        SetParameter(ioChain->GetEffectControl(kVSTSlot), kVSTValue);
        SetParameter(ioChain->GetEffectControl(kLV2Slot), kLV2Value);
        for (const std::uint32_t slot : {kVSTSlot, kLV2Slot}) {
            Str255 name{};
            ASSERT_EQ(ioChain->GetEffectControl(slot)->GetAudioEffectName(name), 0);
            mNames[slot] = std::string(reinterpret_cast<const char*>(name + 1), name[0]);
            ASSERT_GT(mNames[slot].size(), 2u) << "slot " << slot;
        }
    }

    // The file opened, the VST effect in one slot and the LV2 one in the
    // next, each with its first parameter set, saved as the project.
    void SaveProject()
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_EQ(app.OpenDocument(mWave.string()), 0);
        FillChain(ChainOf(OpenEditor()));
        if (HasFatalFailure())
            return;
        mAlerts.ClearRecords(); // the question about scanning the new VST folder
        ASSERT_EQ(CProjectManager::GetProjectManager()->DoSaveAs(mProject, false), 0);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        QuitWithoutSaving(app, mDialogs);
    }

    ScriptedFileDialogs mDialogs;
    std::optional<StInstalledFileDialogs> mInstalledDialogs;
    std::optional<StPlugInFolders> mFolders;
    fs::path mVST, mLV2, mWave;
    std::string mProject;
    std::map<std::uint32_t, std::string> mNames; // by slot
};

TEST_F(PlugInSlotsProjectTest, APlugInGoneAtTheNextStartLeavesItsSlotEmptyAndTheRestOpens)
{
    SaveProject();
    if (HasFatalFailure())
        return;
    const std::string saved = ReadAll(mProject);

    struct Case {
        const char* name;
        fs::path* removed; // none: every plug-in is still installed
        std::uint32_t emptySlot;
    };
    const Case cases[] = {
        {"all installed", nullptr, 0},
        {"VST gone", &mVST, kVSTSlot},
        {"LV2 gone", &mLV2, kLV2Slot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each start finds the plug-ins of the first one, less the removed.
        if (!fs::exists(fs::symlink_status(mVST)))
            fs::create_symlink(kBitcrushVST, mVST);
        if (!fs::exists(fs::symlink_status(mLV2)))
            fs::create_directory_symlink(kAmpBundle, mLV2);
        if (c.removed != nullptr)
            fs::remove(*c.removed);
        CLV2World::Reload();

        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mAlerts.ClearRecords();
        ASSERT_EQ(app.OpenDocument(mProject), 0);
        CAudioFileEditorDoc* editor = OpenEditor();
        ASSERT_NE(editor, nullptr) << "the file of the project is open";
        CAudioSendsMgr* chain = ChainOf(editor);
        ASSERT_NE(chain, nullptr);
        for (const std::uint32_t slot : {kVSTSlot, kLV2Slot}) {
            CAudioEffectControl* control = chain->GetEffectControl(slot);
            if (slot == c.emptySlot) {
                EXPECT_FALSE(control->IsAudioEffectLoaded()) << "slot " << slot;
                continue;
            }
            ASSERT_TRUE(control->IsAudioEffectLoaded()) << "slot " << slot;
            EXPECT_NEAR(control->GetAudioEffect()->GetParameterValue(0), slot == kVSTSlot ? kVSTValue : kLV2Value,
                        1e-4)
                << "slot " << slot;
        }
        if (c.emptySlot == 0) {
            EXPECT_EQ(mAlerts.GetCount(), 0u) << mAlerts.GetLast().request.message;
        } else {
            ASSERT_EQ(mAlerts.GetCount(), 1u);
            EXPECT_EQ(mAlerts.GetLast().request.message,
                      "The plug-in \u201C" + mNames[c.emptySlot] + "\u201D of effect slot " +
                          std::to_string(c.emptySlot) +
                          " of \u201CTone.wav\u201D in the project \u201CEffects.prj\u201D is not installed on this "
                          "computer.");
        }
        QuitWithoutSaving(app, mDialogs);
        EXPECT_EQ(ReadAll(mProject), saved) << "the project file is left as it was";
    }
}

// The batch processor checks a preset on a chain apart before it takes it:
// the message about the missing plug-in comes once, from the real read.
TEST_F(PlugInSlotsProjectTest, ABatchPresetWhosePlugInIsGoneLoadsWithOneMessage)
{
    const std::string preset = (fs::path(Home()) / "Crush.bpc").string();
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_NE(app.GetBatchProcessorDoc(), nullptr);
        CBatchProcessor* batch = app.GetBatchProcessorDoc()->GetProcessor();
        FillChain(dynamic_cast<CAudioSendsMgr*>(batch->GetAudioSendsManager()));
        if (HasFatalFailure())
            return;
        ASSERT_EQ(batch->DoSavePreset(preset, true), 0);
        QuitWithoutSaving(app, mDialogs);
    }
    fs::remove(mVST);

    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    mAlerts.ClearRecords();
    CBatchProcessor* batch = app.GetBatchProcessorDoc()->GetProcessor();
    ASSERT_EQ(batch->DoCommand(kBPCmdLoadPreset, const_cast<std::string*>(&preset)), 0);
    auto* chain = dynamic_cast<CAudioSendsMgr*>(batch->GetAudioSendsManager());
    ASSERT_NE(chain, nullptr);
    EXPECT_FALSE(chain->GetEffectControl(kVSTSlot)->IsAudioEffectLoaded());
    ASSERT_TRUE(chain->GetEffectControl(kLV2Slot)->IsAudioEffectLoaded());
    EXPECT_NEAR(chain->GetEffectControl(kLV2Slot)->GetAudioEffect()->GetParameterValue(0), kLV2Value, 1e-4);
    ASSERT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(mAlerts.GetLast().request.message,
              "The plug-in \u201C" + mNames[kVSTSlot] +
                  "\u201D of effect slot 1 in the batch preset \u201CCrush.bpc\u201D is not installed on this computer.");
    QuitWithoutSaving(app, mDialogs);
}

} // namespace
