#pragma once
// Test support of the PlayList timeline views: a PlayList with an undo
// manager, 16-bit fixtures written from a formula, a scrolling track view
// with its ruler stacked in a widget, a recorder of the PlayList's messages
// and colour checks on grabbed images.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "../../PlayList/PlayListTestSupport.h"
#include "CManagerGUI.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXPLTimeRulerView.h"
#include "CXPLTrackWaveformGUI.h"
#include "CXPLWaveformOverviewGUI.h"
#include "CXPLWaveformScrollingGUI.h"
#include "CXWaveformGUI.h"
#include "SparseWave.h"

namespace tltest {

// Writes 16-bit mono or stereo frames computed by inValue(frame, channel).
inline void Write16(const std::string& inPath, std::uint32_t inFrames, int inChannels,
                    const std::function<std::int16_t(std::uint32_t, int)>& inValue)
{
    std::vector<float> frames(static_cast<std::size_t>(inFrames) * static_cast<std::size_t>(inChannels));
    for (std::uint32_t f = 0; f < inFrames; ++f)
        for (int c = 0; c < inChannels; ++c)
            frames[static_cast<std::size_t>(f) * static_cast<std::size_t>(inChannels) + static_cast<std::size_t>(c)] =
                static_cast<float>(inValue(f, c)) / 32768.0f;
    edtest::WriteFile(inPath, frames, inChannels);
}

// A mono 16-bit WAV of inHole frames of silence then inTail, the silence
// left as a hole in the file.
inline void WriteSparseWav(const std::string& inPath, std::uint32_t inHole, const std::vector<std::int16_t>& inTail)
{
    const std::uint64_t frames = std::uint64_t{inHole} + inTail.size();
    std::FILE* file = sparsewave::Create(inPath, frames);
    ASSERT_NE(file, nullptr) << inPath;
    EXPECT_TRUE(sparsewave::Seek(file, inHole));
    for (const std::int16_t v : inTail)
        sparsewave::Put16(file, static_cast<std::uint16_t>(v));
    ASSERT_TRUE(sparsewave::Close(file, inPath, frames)) << inPath;
}

// Every message the PlayList tells its views, with the value of the moves.
class Recorder : public CManagerGUI {
public:
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        messages.push_back(inMessage);
        if (inMessage == kPLCmdMoveRegionBy && inParam != nullptr)
            moved += static_cast<const CPlayList::TrackValueParams*>(inParam)->value;
    }
    int Count(std::int32_t inMessage) const
    {
        return static_cast<int>(std::count(messages.begin(), messages.end(), inMessage));
    }
    std::vector<std::int32_t> messages;
    double moved = 0.0;
};

inline bool Near(QColor inA, QColor inB, int inTolerance = 3)
{
    return std::abs(inA.red() - inB.red()) <= inTolerance && std::abs(inA.green() - inB.green()) <= inTolerance &&
           std::abs(inA.blue() - inB.blue()) <= inTolerance;
}

inline QColor Colour(const RGBColor& inColor)
{
    return CXWaveformGUI::ToQColor(inColor).toRgb();
}

class TimelineTest : public pltest::PlayListTest {
protected:
    TimelineTest() { EXPECT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0); }
    ~TimelineTest() override
    {
        mHost.reset();
        mUndo.RemoveAllUndoRedoClients();
    }

    // The ruler over the scrolling view, inWidth × inHeight for the view.
    void Build(int inWidth, int inHeight, std::int32_t inFramesPerPixel)
    {
        mHost = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(mHost.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        mRuler = new CXPLTimeRulerView(mHost.get());
        mRuler->setFixedSize(inWidth, 36);
        mView = new CXPLWaveformScrollingGUI(mHost.get());
        mView->setFixedSize(inWidth, inHeight);
        layout->addWidget(mRuler);
        layout->addWidget(mView);
        mHost->resize(inWidth, inHeight + 36);
        mHost->show();
        ASSERT_EQ(mView->SetTimeRuler(mRuler), 0);
        ASSERT_EQ(mView->Initialize(mPlayList), 0);
        if (inFramesPerPixel > 0) {
            // The view rounds a multiple of 128 up to the next one: ask for
            // one less to get it.
            const std::int32_t asked = inFramesPerPixel > 128 && inFramesPerPixel % 128 == 0 ? inFramesPerPixel - 1
                                                                                              : inFramesPerPixel;
            ASSERT_EQ(mView->SetAudioFramesPerPix(asked, true), 0);
            ASSERT_EQ(mView->GetAudioFramesPerPix(), inFramesPerPixel);
            mView->ScrollTo(std::int64_t{0}, std::int64_t{0}, true);
        }
    }

    // Appends a whole file as a region, opened with its overview as the
    // editor opens files; the region's ID.
    std::int32_t AddFile(const std::string& inPath, bool inCDTrack = false)
    {
        auto* sample = new CAudioSample();
        const FSRef ref{inPath};
        if (sample->Initialize(ref, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr) != 0) {
            sample->Release(nullptr);
            ADD_FAILURE() << inPath;
            return 0;
        }
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, inCDTrack ? 1 : 0, 0);
        sample->Release(nullptr);
        const OSStatus status = mPlayList->DoCommand(kPLCmdAddRegion, &request);
        EXPECT_EQ(status, 0) << inPath;
        return status == 0 && request.GetTrackRef() != nullptr ? request.GetTrackRef()->GetItemID() : 0;
    }

    std::uint32_t Offset(std::int32_t inPlayOrder) const { return mPlayList->GetRegionStart(inPlayOrder); }
    std::string LastUndoName() const
    {
        if (mUndo.GetActionCount() == 0)
            return {};
        ConstStringPtr text = mUndo.GetAction(mUndo.GetActionCount())->GetUndoString();
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    CUndoRedoManager mUndo;
    std::unique_ptr<QWidget> mHost;
    CXPLTimeRulerView* mRuler = nullptr;
    CXPLWaveformScrollingGUI* mView = nullptr;
};

} // namespace tltest
