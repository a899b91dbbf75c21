#pragma once
// Small doubles for the engine's tests: a byte-vector stream, a generator that
// renders a constant through its channel gains, a view that records what its
// model tells it, and a document manager with a master bus and aux buses.

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CAudioGenerator.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioManager.h"
#include "../Foundation/MemoryStream.h"
#include "CManagerGUI.h"
#include "CXStream.h"
#include "LException.h"

// Renders inValue on every channel, through the generator's gain stages, and
// adds or copies it into the mix's buffers. Renders nothing while off.
class ConstantGenerator : public CAudioGenerator {
public:
    explicit ConstantGenerator(float inValue, std::uint32_t inMaxFrames = 8192)
        : mValue(inValue), mLeft(inMaxFrames), mRight(inMaxFrames)
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    ~ConstantGenerator() override { SetAudioManager(nullptr, 0); }

    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        ++mCalls;
        if (!IsAudioGeneratorOn())
            return 0;
        const std::uint32_t frames = std::min<std::uint32_t>(inFrames, static_cast<std::uint32_t>(mLeft.size()));
        std::fill(mLeft.begin(), mLeft.begin() + frames, mValue);
        std::fill(mRight.begin(), mRight.begin() + frames, mValue);
        float* work[2] = {mLeft.data(), mRight.data()};
        ApplyChannelGains(work, inChannels, frames);
        for (std::uint16_t c = 0; c < std::min<std::uint16_t>(inChannels, 2); ++c) {
            if (inAdd != 0)
                std::transform(work[c], work[c] + frames, ioBuffers[c], ioBuffers[c], std::plus<float>());
            else
                std::copy_n(work[c], frames, ioBuffers[c]);
        }
        SetLastVMeterLevels(work, inChannels, frames);
        *outProduced = frames;
        return 0;
    }

    int mCalls = 0;

private:
    float mValue;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

// Renders inSignal (channel, frame counted from the first rendered) into
// every channel it is asked for, adding or copying.
class SignalGenerator : public CAudioGenerator {
public:
    using Signal = std::function<float(std::uint16_t inChannel, std::uint64_t inFrame)>;
    explicit SignalGenerator(Signal inSignal) : mSignal(std::move(inSignal))
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    ~SignalGenerator() override { SetAudioManager(nullptr, 0); }
    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        for (std::uint32_t f = 0; f < inFrames; ++f, ++mFrame) {
            for (std::uint16_t c = 0; c < inChannels; ++c) {
                const float v = mSignal(c, mFrame);
                ioBuffers[c][f] = inAdd != 0 ? ioBuffers[c][f] + v : v;
            }
        }
        if (outProduced != nullptr)
            *outProduced = inFrames;
        return 0;
    }

private:
    Signal mSignal;
    std::uint64_t mFrame = 0;
};

struct ToldMessage {
    std::int32_t message;
    std::vector<unsigned char> param; // the first bytes the parameter points to
};

// Keeps the meter record of message 101 and the first 4 bytes of the other
// parameters.
class RecordingView : public CManagerGUI {
public:
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        ToldMessage told{inMessage, {}};
        if (inParam != nullptr) {
            const auto* bytes = static_cast<const unsigned char*>(inParam);
            const std::size_t size = inMessage == kAGMsgVMeterLevels ? sizeof(VMeterLevelsMsg) : 4;
            told.param.assign(bytes, bytes + size);
        }
        mTold.push_back(told);
    }
    int Count(std::int32_t inMessage) const
    {
        return static_cast<int>(std::count_if(mTold.begin(), mTold.end(),
                                              [inMessage](const ToldMessage& t) { return t.message == inMessage; }));
    }
    template <typename T>
    T Last(std::int32_t inMessage) const
    {
        for (auto it = mTold.rbegin(); it != mTold.rend(); ++it) {
            if (it->message == inMessage && it->param.size() >= sizeof(T)) {
                T value;
                std::memcpy(&value, it->param.data(), sizeof(T));
                return value;
            }
        }
        return T{};
    }
    std::vector<ToldMessage> mTold;
};

// A document manager with the master mix as bus 0 and aux mixes from 1.
class FakeDocumentManager : public CAudioGeneratorManagerBase {
public:
    FakeDocumentManager() { mPrevious = SetAudioGeneratorManager(this); }
    ~FakeDocumentManager() override { SetAudioGeneratorManager(mPrevious); }

    std::int32_t GetAudioBusByAudioManager(CAudioManager* inMix) override
    {
        LException::ThrowIfNil(inMix);
        for (std::size_t i = 0; i < mBuses.size(); ++i) {
            if (mBuses[i] == inMix)
                return static_cast<std::int32_t>(i);
        }
        return 0;
    }
    CAudioManager* GetAudioManagerByBusID(std::int32_t inBusID) override
    {
        if (inBusID < 0 || static_cast<std::size_t>(inBusID) >= mBuses.size())
            LException::Throw(kErrNilPointer);
        return mBuses[static_cast<std::size_t>(inBusID)];
    }
    OSStatus DoCommand(std::int32_t inCommand, void* inParam) override
    {
        mCommands.emplace_back(inCommand, inParam != nullptr ? *static_cast<std::int32_t*>(inParam) : 0);
        return 0;
    }

    std::vector<CAudioManager*> mBuses; // not owned
    std::vector<std::pair<std::int32_t, std::int32_t>> mCommands;

private:
    CAudioGeneratorManagerBase* mPrevious = nullptr;
};

// A mix made, initialised and switched on, released at the end of its scope.
struct MixHolder {
    explicit MixHolder(std::uint32_t inFrames = 8192) : mix(new CAudioManager)
    {
        mix->Initialize(inFrames, 0, nullptr);
        std::uint32_t on = 1;
        mix->DoCommand(kAGCmdTurnOn, &on);
    }
    ~MixHolder() { mix->Release(nullptr); }
    MixHolder(const MixHolder&) = delete;
    MixHolder& operator=(const MixHolder&) = delete;
    CAudioManager* operator->() const { return mix; }
    CAudioManager* mix;
};
