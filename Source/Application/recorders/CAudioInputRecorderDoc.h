#pragma once
// CAudioInputRecorderDoc: records the live input into new files. Its window's
// OK and close box finish the recording: the recorder releases its file and
// the document closes (after the window's handler has returned). Stored in
// projects as the live input document is, with the recorder's data. Type
// code 5.

#include <cstdint>

#include "CAudioRecorderDoc.h"

class CAudioInputRecorder;
class CAudioManager;

class CAudioInputRecorderDoc : public CAudioRecorderDoc {
public:
    static constexpr const char* kWindowName = "CAudioInputRecorderDoc";
    static constexpr std::uint32_t kBufferFrames = 8192;

    CAudioInputRecorderDoc();
    ~CAudioInputRecorderDoc() override;

    virtual OSStatus Initialize(std::uint32_t inSlots);
    virtual OSStatus Initialize(CAudioManager* inMix, std::uint32_t inSlots);

    std::uint32_t GetType() const override { return kDocTypeInputRecorder; }
    CXString GetTypeDescriptor() override;
    CAudioInputRecorder* GetInputRecorder() const;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

private:
    void Build(CAudioManager* inMix, std::uint32_t inSlots);
};
