#pragma once
// CAudioMasterOutRecDoc: records the master output. The application keeps one
// for the whole run: closing only hides it, hiding all documents leaves it
// alone, and its record is stored inside the application's own project data
// (it is no project client). Its window's OK asks for the next file and
// shows, raises or hides the window (application command 4016). Type code 4.

#include <cstdint>

#include "CAudioRecorderDoc.h"

class CAudioManager;

constexpr std::int32_t kCmdMasterOutRecWindow = 1240;
constexpr std::int32_t kCmdMasterOutRecNextFile = 1241;
constexpr std::int32_t kAppCmdShowMasterOutRecorder = 4016;

class CAudioMasterOutRecDoc : public CAudioRecorderDoc {
public:
    static constexpr const char* kWindowName = "CAudioMasterOutRecDoc";
    static constexpr const char* kTitle = "Master Output Recorder";
    static constexpr std::uint32_t kBufferFrames = 8192;

    CAudioMasterOutRecDoc();
    ~CAudioMasterOutRecDoc() override;

    virtual OSStatus Initialize(std::uint32_t inSlots);
    // The mix is not used: the driver feeds the recorder the master output.
    virtual OSStatus Initialize(CAudioManager* inMix, std::uint32_t inSlots);

    std::uint32_t GetType() const override { return kDocTypeMasterOutRecorder; }
    CXString GetTypeDescriptor() override;
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;
    OSStatus DoClose() override { return 0; }
    std::uint8_t AskPermToHideWhenHideAllDocs() override { return 0; }
    // The application's own recorder lives for the whole run: quitting and
    // closing all documents leave it to the tear-down.
    bool IsPermanent() const override { return mPermanent; }
    void SetPermanent(bool inPermanent) { mPermanent = inPermanent; }

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    // The recorder records from its start; its window is made when it is
    // first wanted (shown, or its place stored), hidden. Null when it
    // cannot be made.
    CXWindow* MakeWindow();
    void Show() override;
    CXString GetDescriptor() override;

private:
    void Build(std::uint32_t inSlots);

    bool mPermanent = false;
};
