#include "CAudioRecorderDoc.h"

#include <memory>

#include "AppResources.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFile.h"
#include "CAudioMarker.h"
#include "CAudioRecorder.h"
#include "CTimePoller.h"
#include "CTransportUser.h"
#include "CUndoRedoManager.h"
#include "CXAudioGeneratorDocWnd.h"
#include "GeneratorDocFiles.h"
#include "LException.h"
#include "PlayerAppChunk.h"
#include "StatusCodes.h"

CAudioRecorderDoc::CAudioRecorderDoc()
{
    mProjectVersion = 4.1f;
}

CAudioRecorderDoc::~CAudioRecorderDoc()
{
    // A take still running when the document goes (the program's tear-down,
    // a project's recorder replacing this one) stays on disk whole.
    try {
        EndTakeAndReleaseFile();
    } catch (...) {
    }
    try {
        DropRecorder();
    } catch (...) {
    }
}

void CAudioRecorderDoc::SetRecorder(CAudioRecorder* inRecorder)
{
    mRecorder = inRecorder;
    if (mRecorder != nullptr)
        static_cast<CController*>(static_cast<CAudioGenerator*>(mRecorder))
            ->AddReceiver(static_cast<CTimePollReceiver*>(this));
}

OSStatus CAudioRecorderDoc::BuildOrFail(const std::function<void()>& inBuild)
{
    try {
        inBuild();
        return kStatusNoErr;
    } catch (const LException& e) {
        const auto code = static_cast<OSStatus>(e.GetErrorCode());
        DropRecorder();
        AlertGeneratorDocFailure(code);
        return code;
    }
}

void CAudioRecorderDoc::DropRecorder()
{
    if (mRecorder == nullptr)
        return;
    std::uint32_t off = 0;
    mRecorder->DoCommand(kAGCmdTurnOn, &off);
    mRecorder->DoCommand(kRecorderCmdReleaseFile, nullptr);
    StopReceiving();
    static_cast<CController*>(static_cast<CAudioGenerator*>(mRecorder))
        ->RemoveReceiver(static_cast<CTimePollReceiver*>(this));
    CTimePoller::RemoveReceiverToTimePoller(this);
    CTimePoller::RemoveReceiverToTimePoller(mRecorder);
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->RemoveAllUndoRedoClients();
    mRecorder->SetAudioManager(nullptr, 0);
    CAudioRecorder* recorder = mRecorder;
    mRecorder = nullptr;
    recorder->Release(nullptr);
}

void CAudioRecorderDoc::EndTakeAndReleaseFile()
{
    if (mRecorder == nullptr)
        return;
    // A take still running is stopped and its file finished first, so that
    // what was recorded is complete on disk.
    mRecorder->DoCommand(kTransportCmdStop, nullptr);
    mRecorder->DoCommand(kRecorderCmdEndRecording, nullptr);
    // The recorder deletes a file that nobody else holds when it lets go of
    // it: a file with a take in it is held here meanwhile so that it stays;
    // an empty one goes.
    CAudioFile* file = mRecorder->GetAudioFile();
    const bool keep = file != nullptr && file->GetNumOfFrames() > 0 && file->AddRef(this);
    // The take's markers go into the file, where an editor finds them.
    if (keep && mRecorder->GetNumOfGenericMarkers() > 0) {
        try {
            const std::unique_ptr<CAppSpecificChunk> chunk = MakePlayerAppChunk(*mRecorder);
            file->SaveAppChunk(chunk.get());
        } catch (const LException& e) {
            CAppError::DoErrorDebug("The take's markers were not saved [CAudioRecorderDoc]",
                                    static_cast<OSStatus>(e.GetErrorCode()));
        }
    }
    mRecorder->DoCommand(kRecorderCmdReleaseFile, nullptr);
    if (keep)
        file->Release(this);
}

OSStatus CAudioRecorderDoc::DoClose()
{
    // The take is finished now: a closed document is deleted only once the
    // event loop turns again, which a quit never lets it do.
    if (!IsClosed())
        EndTakeAndReleaseFile();
    return CAudioGeneratorDoc::DoClose();
}

CAudioGenerator* CAudioRecorderDoc::GetAudioGeneratorRef()
{
    return mRecorder;
}

CXString CAudioRecorderDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Recorder"));
}

CXAudioGeneratorDocWnd* CAudioRecorderDoc::GetGeneratorWindow() const
{
    return dynamic_cast<CXAudioGeneratorDocWnd*>(GetDocWindow());
}

bool CAudioRecorderDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    if (inCommand == kCmdAddRecordMarker) {
        if (mRecorder != nullptr) {
            MarkerPositionParams record;
            record.channelCode = 0;
            mRecorder->DoCommand(kCmdAddPositionMarker, &record);
        }
        return true;
    }
    if (inCommand == kMsgRecorderDone) {
        ListenToMessageFromController(kMsgRecorderDone, ioParam);
        return true;
    }
    return CAudioGeneratorDoc::ObeyCommand(inCommand, ioParam);
}

bool CAudioRecorderDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                            std::string& outText)
{
    if (AreCmdsLocked()) {
        outEnabled = false;
        return true;
    }
    if (inCommand == kCmdAddRecordMarker) {
        outEnabled = true;
        return true;
    }
    const bool answered = CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    if (IsDocumentFileCommand(inCommand)) {
        outEnabled = false;
        return true;
    }
    return answered;
}

OSStatus CAudioRecorderDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    if (inMessage == kMsgRecorderDone) {
        EndTakeAndReleaseFile();
        return kStatusNoErr;
    }
    if (inMessage == kRecorderMsgWritingPosition && ioParam != nullptr) {
        if (CXAudioGeneratorDocWnd* window = GetGeneratorWindow(); window != nullptr)
            window->SetPositionText(std::to_string(*static_cast<const std::uint32_t*>(ioParam)));
        return kStatusNoErr;
    }
    return CAudioGeneratorDoc::ListenToMessageFromController(inMessage, ioParam);
}
