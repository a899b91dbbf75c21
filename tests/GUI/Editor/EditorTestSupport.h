#pragma once
// Support of the editor window tests: placeholders made in code (a widget
// with its "controlID"), a view that records what a model tells it, and the
// editing fixtures (a sample opened on a generated file).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "../../Editing/EditingTestSupport.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CManagerGUI.h"
#include "CUndoRedoManager.h"

namespace edgui {

// Trims the sample to [inStart, inEnd) as one step of the undo history, as
// the editor records it; false when a step fails.
inline bool RecordTrim(CUndoRedoManager& ioUndo, CAudioSample& ioSample, std::uint32_t inStart, std::uint32_t inEnd)
{
    CUndoRedoAction* action = nullptr;
    if (ioUndo.PrepareUndo(&action, CXString("Trim"), 1, 0, nullptr) != 0)
        return false;
    CAudioSelection range(kChannelBoth, inStart, inEnd);
    CEditParameters trim;
    trim.mSelection = &range;
    CAudioSample::EditCmdStruct command{kOpCodeTrim, &trim};
    if (ioSample.DoCommand(kSampleCmdEdit, &command) != 0)
        return false;
    UndoRedoAddActionRecord record;
    record.action = action;
    return ioUndo.DoUndoRedoCommand(kUndoRedoCmdAddAction, &record) == 0;
}

// A placeholder of kind inKind and ID inID below inParent.
inline QWidget* AddPlaceholder(QWidget* inParent, const char* inKind, std::int32_t inID, QRect inFrame = {0, 0, 40, 20})
{
    auto* placeholder = new QWidget(inParent);
    placeholder->setGeometry(inFrame);
    placeholder->setProperty("controlID", QString("%1:%2").arg(inKind).arg(inID));
    return placeholder;
}

// Every message a model told this view, with the 32-bit value it pointed to.
class RecordingView : public CManagerGUI {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> mHeard;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        mHeard.emplace_back(inMessage, inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0);
    }
    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> codes;
        for (const auto& heard : mHeard)
            codes.push_back(heard.first);
        return codes;
    }
};

// The document manager's bus list while it lives: bus 0 "Main", aux bus 1
// "Aux 1", further aux busses without a name.
class TestBusses : public CAudioGeneratorManagerBase {
public:
    TestBusses() { mPrevious = SetAudioGeneratorManager(this); }
    ~TestBusses() override { SetAudioGeneratorManager(mPrevious); }
    std::int32_t GetAudioBusByAudioManager(CAudioManager*) override { return 0; }
    CAudioManager* GetAudioManagerByBusID(std::int32_t) override { return nullptr; }
    OSStatus DoCommand(std::int32_t, void*) override { return 0; }
    std::uint32_t GetNumOfAuxAudioBusses() override { return mAux; }
    std::string GetAudioBusDescriptor(std::int32_t inBus) override
    {
        return inBus == 0 ? "Main" : inBus == 1 ? "Aux 1" : "";
    }
    std::uint32_t mAux = 2;
    CAudioGeneratorManagerBase* mPrevious = nullptr;
};

// A mono 44.1 kHz WAVE of inFrames frames (16-bit, or 8-bit for files
// beyond 2^31 frames) of which only the header is written: the file is
// sparse, its samples read as silence.
inline void WriteSparseWave(const std::string& inPath, std::uint32_t inFrames, std::uint16_t inBits = 16)
{
    const std::uint32_t frameBytes = inBits / 8u;
    const std::uint32_t bytes = inFrames * frameBytes;
    {
        std::ofstream out(inPath, std::ios::binary);
        auto le32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>(v >> (8 * i)));
        };
        auto le16 = [&](std::uint16_t v) {
            out.put(static_cast<char>(v));
            out.put(static_cast<char>(v >> 8));
        };
        out.write("RIFF", 4);
        le32(36 + bytes);
        out.write("WAVEfmt ", 8);
        le32(16);
        le16(1);                   // PCM
        le16(1);                   // mono
        le32(44100);               // rate
        le32(44100 * frameBytes);  // bytes a second
        le16(static_cast<std::uint16_t>(frameBytes));
        le16(inBits);
        out.write("data", 4);
        le32(bytes);
    }
    std::filesystem::resize_file(inPath, 44 + static_cast<std::uintmax_t>(bytes));
}

} // namespace edgui
