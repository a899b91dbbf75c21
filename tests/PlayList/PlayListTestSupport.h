#pragma once
// Test support of the PlayList: a PlayList made for each test on the editing
// fixture (file factory, clipboard, a fresh folder), files added as regions
// through new-track requests from open samples, the sample-accurate wait for
// every region's reads, and a shell helper.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../Editing/EditingTestSupport.h"
#include "CAudioFile.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"

namespace pltest {

inline std::string Shell(const std::string& inCommand)
{
    std::string output;
    if (FILE* pipe = ::popen(inCommand.c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, count);
        ::pclose(pipe);
    }
    return output;
}

inline bool Have(const std::string& inTool)
{
    return std::system(("command -v " + inTool + " >/dev/null 2>&1").c_str()) == 0;
}

class PlayListTest : public edtest::EditingTest {
protected:
    PlayListTest()
    {
        mPlayList = new CPlayList();
        EXPECT_EQ(mPlayList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0), 0);
    }
    ~PlayListTest() override { mPlayList->Release(nullptr); }

    // Adds the whole file (or [from, to)) as a new region after the last one;
    // the new region's ID, or 0 on failure.
    std::int32_t Add(const std::string& inPath, bool inCDTrack = true, std::int64_t inPause = 0,
                     std::int64_t inFrom = -1, std::int64_t inTo = -1, std::int32_t inPlayOrder = -1,
                     OSStatus* outStatus = nullptr)
    {
        CAudioSample* sample = Open(inPath);
        if (sample == nullptr)
            return 0;
        const bool whole = inFrom < 0;
        CPLNewTrackPrms request(sample, inPlayOrder, whole ? 1 : 0, whole ? 0 : inFrom, whole ? 0 : inTo, inPause,
                                inCDTrack ? 1 : 0, 0);
        sample->Release(nullptr);
        const OSStatus status = mPlayList->DoCommand(kPLCmdAddRegion, &request);
        if (outStatus != nullptr)
            *outStatus = status;
        return status == 0 && request.GetTrackRef() != nullptr ? request.GetTrackRef()->GetItemID() : 0;
    }

    // Every region's file has served the loads asked for.
    void WaitForReads()
    {
        for (std::uint32_t n = 1; n <= mPlayList->GetRegionsCount(); ++n)
            mPlayList->GetRegionPrmsByPlayOrder(static_cast<std::int32_t>(n))
                ->GetPlayListRegionRef()
                ->GetAudioFile()
                ->WaitForIOASyncCompletition(60);
    }

    // One block of the render at the output rate, interleaved.
    std::vector<float> Block(std::uint32_t inFrames, float inRate, std::uint8_t inChainMode = 1)
    {
        WaitForReads();
        std::vector<float> left(inFrames, -7.0f), right(inFrames, -7.0f);
        float* out[2] = {left.data(), right.data()};
        std::uint32_t produced = 0;
        EXPECT_EQ(mPlayList->FillAudioBuffers(out, 2, inFrames, &produced, 0, inRate, inChainMode), 0);
        std::vector<float> interleaved;
        for (std::uint32_t f = 0; f < inFrames; ++f) {
            interleaved.push_back(left[f]);
            interleaved.push_back(right[f]);
        }
        return interleaved;
    }

    void ExpectRules()
    {
        EXPECT_EQ(mPlayList->CheckTimelineRules(), "");
        EXPECT_EQ(mPlayList->CheckCDTrackRules(), "");
    }

    CPlayList* mPlayList = nullptr;
};

} // namespace pltest
