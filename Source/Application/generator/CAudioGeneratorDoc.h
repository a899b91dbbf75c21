#pragma once
// CAudioGeneratorDoc: the base of every document that owns one audio source
// (a generator): the list of such documents in the order they were made and
// the current one, a unique ID and a type code per document (the type code
// is also its record's ID code in project files), the window of the
// generator's insert effects, and what every audio document shares: undo and
// redo, the undo history, transport keys, closing, and the link between the
// modified state, the generator's dirty flag and the window's "*" mark.
// The subclass gives its generator through GetAudioGeneratorRef; the base
// never owns it. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "CDocument.h"
#include "CProjectClient.h"
#include "CTimePollReceiver.h"
#include "FSRef.h"

class CAudioGenerator;
class CAudioSendsMixerWnd;
class CXButton;

// Document type codes.
enum EAudioGeneratorDocType : std::uint32_t {
    kDocTypeBase = 0,
    kDocTypeAudioFileEditor = 1,
    kDocTypeLiveInput = 3,
    kDocTypeMasterOutRecorder = 4,
    kDocTypeInputRecorder = 5,
    kDocTypePlugInInstrument = 6,
    kDocTypePlayList = 7,
    // The batch processor shares the PlayList's code.
    kDocTypeBatchProcessor = 7,
    kDocTypeAudioUnitInstrument = 8,
};

// Commands shared by the audio documents.
constexpr std::int32_t kCmdUndo = 11;
constexpr std::int32_t kCmdRedo = 28;
constexpr std::int32_t kCmdCloseByApp = 1205;
constexpr std::int32_t kCmdClearUndoHistory = 1300;
constexpr std::int32_t kCmdShowHideUndoHistory = 1301;
constexpr std::int32_t kCmdRedrawDocument = 1302;
constexpr std::int32_t kCmdDocPlay = 1600;
constexpr std::int32_t kCmdDocStop = 1601;
constexpr std::int32_t kCmdDocRecord = 1602;
constexpr std::int32_t kCmdShowHideInsertEffx = 40171;
// The message of a document window's effects button.
constexpr std::int32_t kMsgEffectsButton = 2213;

// The record of the document manager's close (535) and revert (543) and of
// the application's 1205 and 1207.
struct CloseDocumentParams {
    std::uint8_t flag1 = 0;
    std::uint8_t flag2 = 0;
    class CAudioGeneratorDoc* document = nullptr;
};

class CAudioGeneratorDoc : public CDocument, public CProjectClient, public CTimePollReceiver {
public:
    CAudioGeneratorDoc();
    ~CAudioGeneratorDoc() override;

    // ---- The list of generator documents ------------------------------------
    static const std::vector<CAudioGeneratorDoc*>& GetAudioGeneratorDocList();
    // The current document, or null (also once it has left the list).
    static CAudioGeneratorDoc* GetCurrentAudioGeneratorDoc();
    // Null clears it (true); a document not in the list changes nothing (false).
    static bool SetCurrentAudioGeneratorDoc(CAudioGeneratorDoc* inDocument);
    // The open document of the file (closed ones are skipped), or null.
    static CAudioGeneratorDoc* FindAudioGeneratorDocByFSRef(const FSRef* inFile);
    static CAudioGeneratorDoc* FindByCommandValue(std::int32_t inValue);
    std::uint16_t GetCommandValue() const { return mCommandValue; }
    // The Window menu's command of the document (0: none yet).
    void SetCommandValue(std::uint16_t inValue) { mCommandValue = inValue; }

    // ---- Identity ---------------------------------------------------------------
    virtual OSStatus GetFileSpecifier(FSRef* outFile);
    virtual CXString GetTypeDescriptor();
    virtual std::uint32_t GetType() const { return kDocTypeBase; }
    virtual std::int32_t GetUniqueID() const { return mUniqueID; }
    virtual std::uint32_t GetNumOfRegions() { return 0; }
    virtual std::uint32_t GetNumOfGenericMarkers() { return 0; }
    virtual std::uint8_t AskPermToHideWhenHideAllDocs() { return 1; }
    // A document that lives until the application's tear-down (the PlayList,
    // the batch processor): closing all documents and quitting leave it in
    // place, and the tear-down deletes it.
    virtual bool IsPermanent() const { return false; }
    OSType GetProjectClientIDCode() const override { return static_cast<OSType>(GetType()); }
    virtual CAudioGenerator* GetAudioGeneratorRef() { return nullptr; }

    // ---- Modified state -----------------------------------------------------------
    virtual OSStatus SetAudioGeneratorDirty(std::uint8_t inDirty);
    OSStatus SetModified(bool inModified, bool inAlsoGenerator) override;

    // ---- Commands, status, keys, messages ------------------------------------------
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                            std::uint32_t inKeyboard) override;
    OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                           std::uint32_t inKeyboard) override;
    OSStatus HandleKeyUp(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                         std::uint32_t inKeyboard) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;
    OSStatus UnregisterCaller(void* inCaller) override;
    OSStatus Activated() override;
    OSStatus Deactivated() override;
    void Hide() override;
    void NameDocWindow(const std::string& inName) override;

    // ---- The insert effects window --------------------------------------------------
    // 'nilP' when the generator has no chain of effect slots.
    virtual OSStatus CreateAudioSendsMixerWnd();
    virtual bool IsMixerWndVisible() const;
    virtual void ShowHideMixerWnd(bool inShow);
    void ShowHideMixerWnd() { ShowHideMixerWnd(!IsMixerWndVisible()); }
    virtual OSStatus NameMixerWnd();
    QWidget* GetMixerWindow() const { return mMixerWindow.data(); }

    // ---- Output bus, closing ------------------------------------------------------------
    virtual OSStatus DoSetAudioOutBus(std::uint32_t inBusID, std::uint8_t inFlag);
    // Asks the application (1205), which passes the request to the document
    // manager (535); without an application that takes it, the document
    // manager is asked directly.
    virtual OSStatus CloseGeneratorDoc(std::uint8_t inFlag);
    virtual OSStatus DoFunctionForTesting(std::uint32_t) { return 0; }
    void DoUpdateGrafPort(EventRecord* inEvent) override;

protected:
    // Generator command; 'nilP' without generator.
    OSStatus GeneratorCommand(std::int32_t inCommand, void* ioParam);
    // The effects button on the window's control 'cBtn' 2213, with this
    // document as its receiver; null when the window has no such control.
    CXButton* MakeEffectsButton();

    std::int32_t mUniqueID = 0;
    std::uint16_t mCommandValue = 0;
    CXButton* mEffectsButton = nullptr; // in the window's views

private:
    QPointer<QWidget> mMixerWindow;
};
