#pragma once
// Test support of the sampler transfers: a virtual tick clock whose Delay
// advances time and lets simulated peers act, a client on the synchronous
// loopback network with the ports a transfer uses, AIFF fixtures opened as
// audio files, and the scripted progress display.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CCoreMIDIClient.h"
#include "CFileBuffer.h"
#include "CPhysicalFile.h"
#include "CLoopbackMidiNetwork.h"
#include "CMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CProgressBarUser.h"
#include "CScriptedProgressDisplay.h"
#include "FSRef.h"
#include "LString.h"
#include "Ticks.h"
#include "StEnvironmentVariable.h"

namespace samplertest {

using Bytes = std::vector<std::uint8_t>;

// Ticks advance only by Delay; each tick runs the installed peer hook.
class VirtualTicks {
public:
    VirtualTicks()
    {
        sNow = 1000;
        sOnTick = nullptr;
        TickClock::SetSource(&Now);
        TickClock::SetDelayHook(&Advance);
    }
    ~VirtualTicks()
    {
        TickClock::SetDelayHook(nullptr);
        TickClock::SetSource(nullptr);
        sOnTick = nullptr;
    }
    static std::uint32_t Now() { return sNow; }
    static void Advance(std::uint32_t inTicks)
    {
        for (std::uint32_t i = 0; i < inTicks; ++i) {
            ++sNow;
            if (sOnTick)
                sOnTick();
        }
        sDelayed += inTicks;
    }
    static inline std::uint32_t sNow = 0;
    static inline std::uint64_t sDelayed = 0;
    static inline std::function<void()> sOnTick;
};

// A client on the synchronous loopback network: a peer's destination
// handler answers inside our send. The ports connect to the peer's
// endpoints, made before the ports.
class LoopbackSamplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mMidiChoice.emplace("VELMORA_MIDI", "loopback");
        CLoopbackMidiNetwork::Reset();
        CLoopbackMidiNetwork::SetSynchronous(true);
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        CMIDIClient::SetCurrentMIDIClient(mClient);
        mDisplay = new CScriptedProgressDisplay;
        CProgressBarUser::AssignProgressBarImp(mDisplay);
    }
    void TearDown() override
    {
        CProgressBarUser::ReleaseProgressBarImp();
        mPorts.reset();
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        if (mClient != nullptr)
            mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        mMidiChoice.reset();
    }
    // The peer: its handler gets what we send; Reply sends back to us.
    void AddPeer(std::function<void(const Bytes&)> inHandler)
    {
        mPeerSource = CLoopbackMidiNetwork::AddSource("Sampler", "Out");
        CLoopbackMidiNetwork::AddDestination("Sampler", "In", [this, inHandler](const std::uint8_t* inData,
                                                                              std::size_t inLength) {
            const Bytes bytes(inData, inData + inLength);
            mSent.push_back(bytes);
            mSentAt.push_back(VirtualTicks::Now());
            inHandler(bytes);
        });
        mPorts = std::make_unique<CMIDIInOutPortMngr>();
        ASSERT_EQ(mPorts->Initialize(mClient, 0), 0);
        ASSERT_EQ(mPorts->GetMIDIInPort()->Initialize(mClient, 0, 128, 0), 0);
        ASSERT_EQ(mPorts->GetMIDIOutPort()->Initialize(mClient, 0, 0, 0), 0);
    }
    void Reply(const Bytes& inBytes) { CLoopbackMidiNetwork::SendFromSource(mPeerSource, inBytes.data(), inBytes.size()); }
    CMIDIInPort* In() { return mPorts->GetMIDIInPort(); }
    CMIDIOutPort* Out() { return mPorts->GetMIDIOutPort(); }

    CCoreMIDIClient* mClient = nullptr;
    std::optional<StEnvironmentVariable> mMidiChoice;
    CScriptedProgressDisplay* mDisplay = nullptr;
    std::unique_ptr<CMIDIInOutPortMngr> mPorts;
    std::uint32_t mPeerSource = 0;
    std::vector<Bytes> mSent;
    std::vector<std::uint32_t> mSentAt;
    VirtualTicks mTicks;
};

// A folder and the file factory for one test; AIFF fixtures opened as files.
class AudioFixture {
public:
    AudioFixture()
    {
        mDir = std::filesystem::temp_directory_path() /
               ("velmora-samplers-" + std::to_string(::getpid()) + "-" + std::to_string(sCounter++));
        std::filesystem::create_directories(mDir);
        EXPECT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    }
    ~AudioFixture()
    {
        for (CAudioFile* file : mFiles)
            file->Release(nullptr);
        CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }
    std::string Path(const std::string& inName) const { return (mDir / inName).string(); }
    // Interleaved frames written as 16-bit AIFF, opened editable.
    CAudioFile* Open(const std::string& inName, const std::vector<float>& inInterleaved, int inChannels,
                     int inRate = 44100)
    {
        const std::string path = Path(inName);
        SF_INFO info{};
        info.samplerate = inRate;
        info.channels = inChannels;
        info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
        SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(sf, nullptr);
        if (sf == nullptr)
            return nullptr;
        sf_writef_float(sf, inInterleaved.data(), static_cast<sf_count_t>(inInterleaved.size() / inChannels));
        sf_close(sf);
        CAudioFile* file = nullptr;
        const FSRef ref{path};
        EXPECT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(&file, &ref, 0, 5, 1, 1, 0, nullptr),
                  0);
        if (file != nullptr)
            mFiles.push_back(file);
        return file;
    }
    // The frames of a file on disk as libsndfile reads them.
    static std::vector<float> Read(const std::string& inPath, int* outRate = nullptr)
    {
        SF_INFO info{};
        SNDFILE* sf = sf_open(inPath.c_str(), SFM_READ, &info);
        if (sf == nullptr)
            return {};
        std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(sf, frames.data(), info.frames);
        sf_close(sf);
        if (outRate != nullptr)
            *outRate = info.samplerate;
        return frames;
    }

    // The frames of a mono 16-bit file as its edit list gives them now.
    static std::vector<float> ReadEdited(CAudioFile* inFile)
    {
        CPhysicalFile* physical = inFile->GetPhysicalFile();
        const std::uint64_t bytes = physical->Frames2Bytes(inFile->GetNumOfFrames());
        std::vector<float> out;
        if (bytes == 0)
            return out;
        CFileBuffer buffer(static_cast<unsigned long>(bytes), 0);
        buffer.Prepare(0, static_cast<long>(bytes));
        const OSStatus status = physical->ReadSync(&buffer);
        EXPECT_TRUE(status == 0 || status == -39) << status;
        const auto* data = reinterpret_cast<const unsigned char*>(buffer.GetDataBuffer());
        for (long i = 0; i + 1 < buffer.GetioActCount(); i += 2)
            out.push_back(static_cast<float>(static_cast<std::int16_t>((data[i] << 8) | data[i + 1])) / 32768.0f);
        return out;
    }

private:
    std::filesystem::path mDir;
    std::vector<CAudioFile*> mFiles;
    static inline int sCounter = 0;
};

} // namespace samplertest
