/*
 * Drives one sample through its transport user: Initialize makes it and attaches it to the mix,
 * DoStartPlay reopens it on a file and starts it, DoStopPlay silences it. Failures travel as
 * LException inside a method and leave it as a status code.
 */
#include "CAudioSamplePlayer.h"

#include "CAppError.h"
#include "CAudioManager.h"
#include "CAudioSampleBase.h"
#include "CTransportUser.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Shortens only positive codes above 0xFFFF, such as 'nilP'. A negative status also looks large
// once cast (-32091 becomes 4294935205), so the sign test lets it through unchanged.
OSStatus CaughtStatus(std::int32_t inCode)
{
    if (static_cast<std::uint32_t>(inCode) > 0xFFFFu && inCode > 0)
        return ToShortStatus(inCode);
    return inCode;
}

} // namespace

CAudioSamplePlayer::~CAudioSamplePlayer()
{
    DoStopPlay();
    ReleaseSample();
}

void CAudioSamplePlayer::ReleaseSample()
{
    if (mSample == nullptr)
        return;
    CAudioSampleBase* sample = mSample;
    // Cleared first, then detached from the mix before the reference is dropped, because Release
    // may delete the sample and its transport user with it.
    mSample = nullptr;
    sample->GetTransportUser()->SetAudioManager(nullptr, 0);
    sample->Release(this);
}

OSStatus CAudioSamplePlayer::Initialize(CAudioManager* inMix)
{
    try {
        DoStopPlay();
        ReleaseSample();
        mSample = LException::ThrowIfNil(CAudioSampleBase::CreateSample());
        LException::ThrowIfError(mSample->GetTransportUser()->SetAudioManager(inMix, 1));
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CAudioSamplePlayer::Initialize() FAILED", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioSamplePlayer::DoStartPlay(const FSRef* inFile)
{
    try {
        LException::ThrowIfNil(mSample);
        LException::ThrowIfNil(inFile);
        if (IsPlaying())
            DoStopPlay();
        CTransportUser* player = mSample->GetTransportUser();
        OSStatus opened = kStatusNoErr;
        {
            // The lock covers just the reopening. The status is kept in a local and thrown after
            // the block, so the catch below releases the sample with the lock already given back.
            StLockableLocker locker(*player);
            opened = mSample->Initialize(*inFile, 0, kPreviewOpenMode, 0, kPreviewBufferFrames, 0, nullptr);
        }
        LException::ThrowIfError(opened);
        std::uint32_t on = 1;
        player->DoCommand(kAGCmdTurnOn, &on);
        player->DoCommand(kTransportCmdPlay, nullptr);
        mPlaying = 1;
        return kStatusNoErr;
    } catch (const LException& e) {
        ReleaseSample();
        DoErrorDebug("CAudioSamplePlayer::DoStartPlay FAILED", e.GetErrorCode());
        return static_cast<std::int16_t>(CaughtStatus(e.GetErrorCode()));
    }
}

OSStatus CAudioSamplePlayer::DoStopPlay()
{
    if (mSample == nullptr)
        return kStatusPreviewWithoutSample;
    CTransportUser* player = mSample->GetTransportUser();
    player->DoCommand(kTransportCmdStop, nullptr);
    player->DoCommand(kTransportCmdGoToStart, nullptr);
    std::uint32_t off = 0;
    player->DoCommand(kAGCmdTurnOn, &off);
    mPlaying = 0;
    return kStatusNoErr;
}
