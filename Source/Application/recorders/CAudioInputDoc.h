#pragma once
// CAudioInputDoc: the document of one live audio input. It owns a CAudioInput
// that brings the audio interface's inputs into a mix through its own insert
// effects, shows it in a window with its gain views and effects button, and
// stores both in projects. Type code 3. Main thread only.

#include <cstdint>
#include <memory>

#include "CAudioGeneratorDoc.h"

class CAudioInput;
class CAudioManager;

class CAudioInputDoc : public CAudioGeneratorDoc {
public:
    static constexpr const char* kWindowName = "CAudioInputDoc";
    static constexpr std::uint32_t kBufferFrames = 8192;

    CAudioInputDoc();
    ~CAudioInputDoc() override;

    // With the document manager's master mix ('nilP' without one).
    virtual OSStatus Initialize(std::uint32_t inSlots);
    // Builds the input, its window and effects button and switches it on. A
    // failure is alerted and answered; the caller deletes the document.
    virtual OSStatus Initialize(CAudioManager* inMix, std::uint32_t inSlots);

    std::uint32_t GetType() const override { return kDocTypeLiveInput; }
    CXString GetTypeDescriptor() override;
    CAudioGenerator* GetAudioGeneratorRef() override;
    CAudioInput* GetAudioInput() const { return mInput.get(); }
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

private:
    void Build(CAudioManager* inMix, std::uint32_t inSlots);
    void DropInput();

    std::unique_ptr<CAudioInput> mInput;
};
