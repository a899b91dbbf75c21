#pragma once
// CAudioRecorderDoc: the base of the documents that record into new files.
// It holds the recorder (one reference), adds record markers (21010), shows
// the recorder's writing position, reports every command off while its
// commands are locked and the file commands always off, and lets the
// recorder end the take and let go of its file
// on message 207 (a file with a take in it stays on disk). Main thread only.

#include <cstdint>
#include <functional>

#include "CAudioGeneratorDoc.h"

class CAudioRecorder;
class CXAudioGeneratorDocWnd;

constexpr std::int32_t kCmdAddRecordMarker = 21010;
constexpr std::int32_t kMsgRecorderDone = 207;

class CAudioRecorderDoc : public CAudioGeneratorDoc {
public:
    CAudioRecorderDoc();
    ~CAudioRecorderDoc() override;

    CAudioRecorder* GetRecorder() const { return mRecorder; }
    CAudioGenerator* GetAudioGeneratorRef() override;
    CXString GetTypeDescriptor() override;

    // 21010 adds a record marker (taken also without a recorder); 207 from
    // the window is handled as the message.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;
    // A take in progress is stopped and its file finished before the
    // document closes; the file stays on disk.
    OSStatus DoClose() override;

protected:
    // Takes over the recorder's reference; listens to it.
    void SetRecorder(CAudioRecorder* inRecorder);
    // Runs the build; a failure drops the recorder, is alerted and answered.
    OSStatus BuildOrFail(const std::function<void()>& inBuild);
    // Lets go of the recorder (switched off, file released).
    void DropRecorder();
    // Stops a take in progress, finishes its file and lets the recorder go
    // of the file; a file holding a take stays on disk.
    void EndTakeAndReleaseFile();
    CXAudioGeneratorDocWnd* GetGeneratorWindow() const;

private:
    CAudioRecorder* mRecorder = nullptr;
};
