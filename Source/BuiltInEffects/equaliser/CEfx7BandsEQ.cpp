/*
 * Applies a C7BandGraphicEQ to the left and right channels and keeps their settings in a bank of
 * programs. Changes arrive as commands in DoCommandSelf, which update the equalisers and, while
 * mProgramApplied is nonzero, the current program row. DoSetCurrentProgram goes the other way and
 * replays a row as commands with that flag at 0, so nothing is written back. Rows hold band gains
 * in dB, whereas the equalisers hold linear amounts. Initialize must have succeeded before audio
 * can run.
 */
#include "CEfx7BandsEQ.h"

#include <new>

#include "CAppError.h"
#include "StatusCodes.h"

CEfx7BandsEQ::CEfx7BandsEQ() = default;

CEfx7BandsEQ::~CEfx7BandsEQ() = default;

OSStatus CEfx7BandsEQ::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 50, "7 Bands Graphic EQ", outName);
    return 0;
}

// Gives null until InitializePrgBank has installed a bank, or when the program number lies past
// its end, so callers test the result before use.
CEfx7BandsEQ::ProgramRow* CEfx7BandsEQ::CurrentRow() const
{
    return mBank && mCurrentProgram < mBankCount ? &mBank[mCurrentProgram] : nullptr;
}

OSStatus CEfx7BandsEQ::Initialize()
{
    OSStatus status = 0;
    {
        // The lock covers the replacement of the equalisers and ends with this block, before the
        // programs and buffers are set up.
        StLockableLocker lock(*this);
        mLeft.reset(new (std::nothrow) C7BandGraphicEQ());
        mRight.reset(new (std::nothrow) C7BandGraphicEQ());
        if (!mLeft || !mRight) {
            // Both equalisers exist or neither does. HasDSPObjects and the paths that test just
            // one pointer can then rely on a consistent pair.
            mLeft.reset();
            mRight.reset();
            status = kStatusNilPointer;
        } else {
            mLeft->Initialize(mSampleRate);
            mRight->Initialize(mSampleRate);
        }
    }
    if (status == 0)
        status = InitializeProgramsAndBuffers();
    if (status != 0) {
        DoErrorDebug("Error: [CEfx7BandsEQ::Initialize] FAILED", status);
        return status;
    }
    return 0;
}

OSStatus CEfx7BandsEQ::InitializePrgBank()
{
    // The new bank is built in a local and moved in once allocated, so a failed allocation leaves
    // the old bank and its count in place. Fresh rows start flat, with the link on and output
    // gains of 1.
    std::unique_ptr<ProgramRow[]> bank(new (std::nothrow) ProgramRow[kDefaultNumOfPrograms]);
    if (!bank) {
        DoErrorDebug("Error: [CEfx7BandsEQ::InitializePrgBank] FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    mBank = std::move(bank);
    mBankCount = kDefaultNumOfPrograms;
    Str255 name = {0};
    GetListStringOrFallback(kBuiltInProgramNamesStringList, 1, "Flat EQ", name);
    // The name is a Pascal string: name[0] is the length and the text starts at name + 1. For
    // "Flat EQ" the length is 7.
    NameAllPrograms(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    const OSStatus status = InitDefaultBankRef();
    if (status != 0)
        DoErrorDebug("Error: [CEfx7BandsEQ::InitializePrgBank] FAILED", status);
    return status;
}

// Index 9, for example, is the right channel's band 2, centred at 400 Hz.
float CEfx7BandsEQ::GetBandCenterFrequency(std::uint32_t inIndex) const
{
    if (inIndex < 7)
        return mLeft ? mLeft->GetBandCenterFrequency(inIndex) : 0.0f;
    if (inIndex < 14)
        return mRight ? mRight->GetBandCenterFrequency(inIndex - 7) : 0.0f;
    return 0.0f;
}

OSStatus CEfx7BandsEQ::DoSetSyncLRChannels(std::uint8_t inFlag)
{
    mLink = inFlag;
    // While a program is being replayed the flag is 0, and the row being read is left alone.
    if (ProgramRow* row = CurrentRow(); row != nullptr && mProgramApplied != 0)
        row->link = inFlag;
    return 0;
}

// Writes the bank row and not the equaliser. A band past the last is ignored with status 0, and
// any nonzero channel means right.
OSStatus CEfx7BandsEQ::DoUpdateBankChannelGain(std::uint32_t inChannel, std::uint32_t inBand, float inGain)
{
    ProgramRow* row = CurrentRow();
    if (row == nullptr)
        return kStatusMissingObject;
    if (inBand < C7BandGraphicEQ::kNumOfBands)
        (inChannel == 0 ? row->left : row->right)[inBand] = inGain;
    return 0;
}

OSStatus CEfx7BandsEQ::DoSetEQChannelGain(const EQChannelGainMsg* inMessage)
{
    if (inMessage == nullptr || !mLeft || !mRight) {
        DoErrorDebug("Error: [CEfx7BandsEQ::DoSetEQChannelGain] FAILED", kStatusNilPointer);
        return kStatusNilPointer;
    }
    const bool right = inMessage->channel == 1;
    C7BandGraphicEQ& equaliser = right ? *mRight : *mLeft;
    if (inMessage->band >= equaliser.GetNumOfEQBands()) {
        DoErrorDebug("Error: [CEfx7BandsEQ::DoSetEQChannelGain] FAILED", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // The final 1 marks the gain as dB; the equaliser converts it, while the row below records the
    // dB value unchanged.
    equaliser.SetBandGain(inMessage->band, inMessage->gain, 1);
    if (mProgramApplied != 0)
        DoUpdateBankChannelGain(right ? 1 : 0, inMessage->band, inMessage->gain);
    if (mLink != 0) {
        // The link is switched off around the forwarded command, or the other channel would
        // forward it back without end. Setting left band 2 to 3 dB sends one message for right
        // band 2 and stops there.
        mLink = 0;
        EQChannelGainMsg other{right ? 0u : 1u, inMessage->band, inMessage->gain};
        DoCommand(kEfxEQCmdSetChannelGain, &other);
        mLink = 1;
    }
    return 0;
}

// Values come from the program row and not from the equalisers, so a band gain reads back in dB
// exactly as recorded.
float CEfx7BandsEQ::GetParameterValue(std::uint32_t inIndex) const
{
    const ProgramRow* row = CurrentRow();
    if (row == nullptr)
        return 0.0f;
    if (inIndex < 7)
        return row->left[inIndex];
    if (inIndex < 14)
        return row->right[inIndex - 7];
    switch (inIndex) {
    case 14:
        return static_cast<float>(row->link);
    case 15:
        return row->leftGain;
    case 16:
        return row->rightGain;
    default:
        return 0.0f;
    }
}

OSStatus CEfx7BandsEQ::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // Negative indices must go first, because the tests below have upper bounds alone and the
    // index is then cast to unsigned.
    if (inIndex < 0)
        return kStatusBuiltInIndexPastEnd;
    if (inIndex < 7)
        return DoUpdateBankChannelGain(0, static_cast<std::uint32_t>(inIndex), inValue);
    if (inIndex < 14)
        return DoUpdateBankChannelGain(1, static_cast<std::uint32_t>(inIndex - 7), inValue);
    if (inIndex > 16)
        return kStatusBuiltInIndexPastEnd;
    ProgramRow* row = CurrentRow();
    if (row == nullptr)
        return kStatusMissingObject;
    // The bounds keep the conversion defined: a float outside the range of a 32-bit unsigned
    // integer must not be cast to it. Negative values, NaN and 2^32 or more give 0, and fractions
    // are cut, so 0.5 also gives 0.
    if (inIndex == 14)
        row->link = inValue > 0.0f && inValue < 4294967296.0f ? static_cast<std::uint32_t>(inValue) : 0;
    else if (inIndex == 15)
        row->leftGain = inValue;
    else
        row->rightGain = inValue;
    return 0;
}

OSStatus CEfx7BandsEQ::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= mBankCount)
        return kStatusBuiltInIndexPastEnd;
    mCurrentProgram = inProgram;
    mProgramApplied = 0;
    // With the link left on, a row with left 4 dB and right -2 dB in one band would end at -2 dB
    // on both sides, since the right bands are replayed last.
    mLink = 0;
    const ProgramRow row = mBank[inProgram];
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        for (std::uint32_t band = 0; band < C7BandGraphicEQ::kNumOfBands; ++band) {
            EQChannelGainMsg message{channel, band, (channel == 0 ? row.left : row.right)[band]};
            ReplayCommand(kEfxEQCmdSetChannelGain, &message);
        }
    }
    std::uint32_t link = row.link;
    mLink = static_cast<std::uint8_t>(link & 0xFFu);
    ReplayCommand(kEfxEQCmdSetLink, &link);
    float left = row.leftGain;
    float right = row.rightGain;
    ReplayCommand(kAGCmdSetGainLeft, &left);
    ReplayCommand(kAGCmdSetGainRight, &right);
    // Set last, after the gain commands, so that from here on user changes are recorded in the row
    // again.
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfx7BandsEQ::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        if (inParam == nullptr)
            return 0;
        // The gain is recorded just outside a replay but passed on in both cases, since a replay
        // has to reach the output gains too.
        if (mProgramApplied != 0)
            DoSetParameterValue(inMessage == kAGCmdSetGainLeft ? 15 : 16, *static_cast<const float*>(inParam));
        return PassChannelGainCommand(inMessage, inParam);
    case kEfxEQCmdSetLink:
        if (inParam == nullptr)
            return 0;
        // Only the low byte counts, so a value of 256 turns the link off.
        DoSetSyncLRChannels(static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu));
        return 0;
    case kEfxEQCmdSetChannelGain:
        return DoSetEQChannelGain(static_cast<const EQChannelGainMsg*>(inParam));
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfx7BandsEQ::DoResetToDefaults()
{
    if (ProgramRow* row = CurrentRow(); row != nullptr) {
        for (std::uint32_t band = 0; band < C7BandGraphicEQ::kNumOfBands; ++band)
            row->left[band] = row->right[band] = 0.0f;
        row->leftGain = row->rightGain = 1.0f;
        // Changing the row does not alter the sound by itself; replaying the program carries the
        // flat gains to the equalisers.
        DoSetCurrentProgram(mCurrentProgram);
    }
    return CVelmoEffect::DoResetToDefaults();
}

OSStatus CEfx7BandsEQ::DoClearProcessorHistorySelf()
{
    return ClearAlgorithmHistories({mLeft.get(), mRight.get()});
}

OSStatus CEfx7BandsEQ::DoSetSampleRate(std::uint32_t inRate)
{
    // The base class goes first because the equalisers below take mSampleRate and not inRate. The
    // lock then keeps processing out while their coefficients are rewritten.
    const OSStatus status = CVelmoEffect::DoSetSampleRate(inRate);
    StLockableLocker lock(*this);
    if (mLeft)
        mLeft->Initialize(mSampleRate);
    if (mRight)
        mRight->Initialize(mSampleRate);
    return status;
}

OSStatus CEfx7BandsEQ::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                           std::uint16_t inChannels, std::uint32_t inFrames,
                                           std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                           std::uint8_t inAsync)
{
    // The rate of the call moves the bands with it (no allocation).
    if (inSampleRate > 0.0f && !IsLocked() && mLeft && mRight && mLeft->GetSampleRate() != inSampleRate) {
        // The left rate stands for both, as the two equalisers are always given the same rate
        // together. This has to happen before the base class call, which processes the block.
        mLeft->Initialize(inSampleRate);
        mRight->Initialize(inSampleRate);
    }
    return CVelmoEffect::ProcessAudioBuffers(inPosition, inInput, outOutput, inChannels, inFrames, outProduced, inAdd,
                                             inSampleRate, inAsync);
}

void CEfx7BandsEQ::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels,
                                 std::uint32_t inFrames)
{
    // Both pointers are used unchecked, so HasDSPObjects must hold before this runs. Passing
    // nullptr for the gains selects each equaliser's own; channels past the second are left as
    // they are.
    mLeft->Process(ioWork[0], inFrames, nullptr);
    if (inChannels > 1)
        mRight->Process(ioWork[1], inFrames, nullptr);
}
