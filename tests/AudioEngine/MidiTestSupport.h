#pragma once
// Shared pieces of the MIDI tests: a client signed in to the loopback
// network, an IRQ receiver that records every message it is told, and
// builders of packet lists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "CCoreMIDIClient.h"
#include "CLoopbackMidiNetwork.h"
#include "CReceiver.h"
#include "LString.h"
#include "MidiPackets.h"
#include "MidiStatus.h"
#include "StEnvironmentVariable.h"

using MidiBytes = std::vector<std::uint8_t>;

// Records the bytes of every message 37870 (any thread).
class RecordingMidiReceiver : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        if (inMessage != kMsgMIDIPacketArrived || inParam == nullptr)
            return 0;
        const auto* packet = static_cast<const MIDIPacket*>(inParam);
        std::lock_guard<std::mutex> lock(mMutex);
        mMessages.emplace_back(packet->data, packet->data + packet->length);
        const MIDITimeStamp stamp = packet->timeStamp; // packed: no reference to it
        mStamps.push_back(stamp);
        return 0;
    }
    std::vector<MidiBytes> Messages()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages;
    }
    std::vector<MIDITimeStamp> Stamps()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStamps;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages.size();
    }

private:
    std::mutex mMutex;
    std::vector<MidiBytes> mMessages;
    std::vector<MIDITimeStamp> mStamps;
};

// A packet list built from byte runs, one packet each, laid out as the MIDI
// system lays them out.
class PacketListBuilder {
public:
    explicit PacketListBuilder(const std::vector<MidiBytes>& inPackets, MIDITimeStamp inTime = 1000)
    {
        std::size_t bytes = sizeof(std::uint32_t) + 8;
        for (const MidiBytes& packet : inPackets)
            bytes += kMIDIPacketHeaderSize + packet.size() + 4;
        mStorage.resize(bytes / 8 + 1);
        auto* list = List();
        MIDIPacket* current = MIDIPacketListInit(list);
        for (const MidiBytes& packet : inPackets) {
            current = MIDIPacketListAdd(list, mStorage.size() * 8, current, inTime, packet.size(), packet.data());
            EXPECT_NE(current, nullptr);
        }
    }
    MIDIPacketList* List() { return reinterpret_cast<MIDIPacketList*>(mStorage.data()); }

private:
    std::vector<std::uint64_t> mStorage;
};

// A client signed in to the loopback network, current for the test.
class LoopbackClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mMidiChoice.emplace("VELMORA_MIDI", "loopback");
        CLoopbackMidiNetwork::Reset();
        mClient = new CCoreMIDIClient;
        ASSERT_EQ(mClient->Initialize(TypeCode("Vlmr"), LStr255("Velmora")), 0);
        ASSERT_EQ(mClient->SignInToMidi(), 0);
        ASSERT_NE(mClient->GetCoreMIDIClientRef(), nullptr);
        CMIDIClient::SetCurrentMIDIClient(mClient);
    }
    void TearDown() override
    {
        CMIDIClient::SetCurrentMIDIClient(nullptr);
        if (mClient != nullptr)
            mClient->Release(nullptr);
        CLoopbackMidiNetwork::Reset();
        mMidiChoice.reset();
    }

    CCoreMIDIClient* mClient = nullptr;
    std::optional<StEnvironmentVariable> mMidiChoice;
};
