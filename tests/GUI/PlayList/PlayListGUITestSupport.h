#pragma once
// Test support of the PlayList window: a PlayList with an undo manager, a
// global time display setter, scripted alerts, WAV fixtures of given
// lengths, and a playback driven block by block at the application tick
// (the render and the tick run on the test's thread).

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../PlayList/PlayListTestSupport.h"
#include "../Editor/EditorTestSupport.h"
#include "AlertPresenter.h"
#include "CTimeDisplayerSetter.h"
#include "CTransportUser.h"
#include "CUndoRedoManager.h"
#include "ScriptedAlertPresenter.h"

namespace plgui {

class PlayListWindowTest : public pltest::PlayListTest {
protected:
    static constexpr double kRate = 44100.0;
    // The application tick, 33 ms, in frames.
    static constexpr std::uint32_t kTickFrames = 1455;

    PlayListWindowTest()
    {
        mPreviousAlerts = AlertPresenter::SetCurrent(&mAlerts);
        CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
        EXPECT_EQ(mUndo.AddUndoRedoClient(mPlayList), 0);
    }
    ~PlayListWindowTest() override
    {
        mPlayList->DoCommand(kTransportCmdStop, nullptr);
        mUndo.RemoveAllUndoRedoClients();
        CTimeDisplayerSetter::ReleaseTimeDisplayerSetter();
        AlertPresenter::SetCurrent(mPreviousAlerts);
    }

    static void SetTimeMode(std::int16_t inMode)
    {
        CTimeDisplayerSetter::GetTimeDisplayerSetter()->SetDisplayMode(inMode);
    }

    // A stereo WAV of the given length in seconds.
    std::string Wav(const std::string& inName, double inSeconds)
    {
        const std::string path = Path(inName);
        const auto frames = static_cast<std::size_t>(std::llround(inSeconds * kRate));
        edtest::WriteFile(path, edtest::Noise(frames * 2, static_cast<std::uint32_t>(frames)), 2, 44100,
                          SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        return path;
    }

    // Three regions of 1.5, 2 and 3 s, each with its CD track.
    void AddThree()
    {
        ASSERT_GT(Add(Wav("one.wav", 1.5)), 0);
        ASSERT_GT(Add(Wav("two.wav", 2.0)), 0);
        ASSERT_GT(Add(Wav("three.wav", 3.0)), 0);
    }

    // Plays for inSeconds: one render block and one tick each 33 ms.
    void Play(double inSeconds)
    {
        if (mPlayList->GetPlayingState() == 0)
            mPlayList->DoCommand(kTransportCmdPlay, nullptr);
        const auto ticks = static_cast<int>(inSeconds * kRate / kTickFrames);
        for (int tick = 0; tick < ticks; ++tick) {
            Block(kTickFrames, static_cast<float>(kRate));
            mPlayList->DoTimePoll(nullptr);
        }
    }

    // The bus list the output bus selector reads.
    edgui::TestBusses mBusses;
    ScriptedAlertPresenter mAlerts;
    AlertPresenter* mPreviousAlerts = nullptr;
    CUndoRedoManager mUndo;
};

} // namespace plgui
