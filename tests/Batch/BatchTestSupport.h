#pragma once
// Test support of the batch processor: a processor made for each test on the
// editing fixture (file factory, clipboard, a fresh folder) with an output
// folder of its own, files added as items through new-item requests from
// open samples, and the scripted replace question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Editing/EditingTestSupport.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorItem.h"

namespace bptest {

class BatchTest : public edtest::EditingTest {
protected:
    BatchTest()
    {
        edtest::fs::create_directories(mDir / "out");
        mBatch = new CBatchProcessor();
        EXPECT_EQ(mBatch->Initialize(OutDir(), 0, CBatchProcessor::kDefaultBufferFrames, 0), 0);
        CBatchProcessor::SetReplaceQuestion(&BatchTest::Answer, this);
    }
    ~BatchTest() override
    {
        CBatchProcessor::SetReplaceQuestion(nullptr, nullptr);
        for (CAudioSample* sample : mSamples) {
            mBatch->DoRemoveItemsByFileOwner(sample);
            sample->Release(nullptr);
        }
        delete mBatch;
    }

    std::string OutDir() const { return (mDir / "out").string(); }

    // The open sample of a file (one per path, kept until the end).
    CAudioSample* SampleOf(const std::string& inPath)
    {
        for (std::size_t n = 0; n < mPaths.size(); ++n)
            if (mPaths[n] == inPath)
                return mSamples[n];
        CAudioSample* sample = Open(inPath);
        if (sample != nullptr) {
            mPaths.push_back(inPath);
            mSamples.push_back(sample);
        }
        return sample;
    }

    // Adds the file (or a range of it on a channel) at a position; the new
    // item or null.
    CBatchProcessorItem* Add(const std::string& inPath, std::int32_t inPosition = -1, std::int32_t inChannel = -1,
                             std::uint32_t inFrom = 0, std::uint32_t inTo = 0)
    {
        CAudioSample* sample = SampleOf(inPath);
        if (sample == nullptr)
            return nullptr;
        CAudioSelection selection(static_cast<std::uint16_t>(inChannel < 0 ? 2 : inChannel), inFrom, inTo);
        BatchNewItem request;
        request.position = inPosition;
        request.owner = sample;
        request.selection = inChannel < 0 ? nullptr : &selection;
        EXPECT_EQ(mBatch->DoCommand(kBPCmdAddItem, &request), 0);
        return request.item;
    }

    std::string Name(std::int32_t inPosition) const
    {
        std::string name;
        mBatch->GetItemName(inPosition, &name);
        return name;
    }

    static OSStatus Answer(void* inContext, const std::string&, std::int32_t* outAnswer)
    {
        auto* self = static_cast<BatchTest*>(inContext);
        ++self->mQuestions;
        *outAnswer = self->mAnswer;
        return self->mAnswerStatus;
    }

    CBatchProcessor* mBatch = nullptr;
    std::vector<std::string> mPaths;
    std::vector<CAudioSample*> mSamples;
    int mQuestions = 0;
    std::int32_t mAnswer = kBPReplaceNewName;
    OSStatus mAnswerStatus = 0;
};

} // namespace bptest
