#pragma once
// A document fixture over a synchronous duplex Null device whose output
// reaches the document manager's master mix, with the format of new
// recording files chosen by the test; documents are opened through the
// document manager's commands.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>

#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioInputRecorder.h"
#include "CAudioOutputManager.h"
#include "DocumentTestSupport.h"

namespace doctest {

class GeneratorDocumentTest : public DocumentTest {
protected:
    // inResolution and inFormat are the recorder's IDs (2 16-bit, 5 float;
    // 1 AIFF, 2 WAVE); new files are stereo.
    GeneratorDocumentTest(std::uint32_t inFrames, double inRate, std::int16_t inResolution, std::int16_t inFormat)
        : mAudio({DuplexNullDevice(inFrames, inRate)})
    {
        CAudioRecorder::SetNewRecSampleResolution(inResolution);
        CAudioRecorder::SetNewRecAudioFileFormat(inFormat);
        CAudioRecorder::SetNewRecStereoMonoID(1);
        CAudioInputRecorder::SetAudioRecAskForNewFilePrms(0);
        // Recordings go to a folder of this test's home (an earlier test may
        // have left the factory a folder that is gone).
        const char* home = std::getenv("VELMORA_HOME");
        mRecordings = fs::path(home != nullptr ? home : mDir.c_str()) / ("Recordings " + mDir.filename().string());
        fs::create_directories(mRecordings);
        mHadRecordingsFolder = CAudioFileFactory::GetRecFolderFSSpec(&mPreviousRecordings) == 0;
        FSSpec folder;
        folder.parent = mRecordings.parent_path().string();
        folder.name = mRecordings.filename().string();
        EXPECT_EQ(CAudioFileFactory::SetRecFolderFSSpec(folder), 0);
        EXPECT_EQ(mAudio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        EXPECT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        EXPECT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        mOutput.SetAudioManager(mManager->GetAudioManager());
    }
    ~GeneratorDocumentTest() override
    {
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            if (!document->IsClosed())
                delete document;
        QCoreApplication::processEvents();
        CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&mOutput);
        std::error_code ignored;
        fs::remove_all(mRecordings, ignored);
        // The folder of the tests before, where it is still there.
        if (mHadRecordingsFolder && fs::is_directory(fs::path(mPreviousRecordings.parent) / mPreviousRecordings.name))
            CAudioFileFactory::SetRecFolderFSSpec(mPreviousRecordings);
    }

    template <typename Document>
    Document* OpenDocument(std::int32_t inCommand)
    {
        CAudioGeneratorDoc* document = nullptr;
        EXPECT_EQ(mManager->DoCommand(inCommand, &document), 0);
        return dynamic_cast<Document*>(document);
    }

    NullAudioSetup mAudio;
    CAudioOutputManager mOutput;
    fs::path mRecordings;
    FSSpec mPreviousRecordings;
    bool mHadRecordingsFolder = false;
};

} // namespace doctest
