#pragma once
// The open-documents drawer of the audio control window (window
// "CXDocumentMgrWnd" of "Master"): header images 'hImg' 1000 and 1001, the
// document table in place of 'sClV' 1000 in a scroller, and the buttons
// 'cBtn' 1251 to 1256 (open, remove selected, file information, show
// selected, hide selected, remove all). Its place follows its parent; the
// project stores whether it is open.

#include <cstdint>
#include <string>

#include "CProjectClient.h"
#include "CXDrawerWindow.h"

class CAudioGeneratorManager;
class CXAudioGeneratorMgrGUI;
class CXScrollerView;

class CXAudioGeneratorMgrWnd : public CXDrawerWindow, public CProjectClient {
public:
    static constexpr const char* kWindowName = "CXDocumentMgrWnd";
    static constexpr const char* kInterfaceFile = "Master";
    static constexpr ControlID kTableID{TypeCode("sClV"), 1000};
    static constexpr OSType kProjectIDCode = TypeCode("agmW");
    // The record: ID code, version, bounds (four 16-bit values), visibility.
    static constexpr std::uint32_t kRecordSize = 20;
    // The button placeholders and the messages they send the table.
    struct ButtonMessage {
        std::int32_t button;
        std::int32_t message;
    };
    static constexpr ButtonMessage kButtons[] = {{1251, 2000}, {1252, 2003}, {1253, 2002},
                                                 {1254, 2005}, {1255, 2006}, {1256, 2004}};

    CXAudioGeneratorMgrWnd(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow,
                           std::uint32_t inPreferredEdge);
    ~CXAudioGeneratorMgrWnd() override;

    // Builds the views and binds the table to the document manager; 'nilP'
    // without one.
    OSStatus Initialize(CAudioGeneratorManager* inDocuments);

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    CXAudioGeneratorMgrGUI* GetTable() const { return mTable; }

private:
    CXAudioGeneratorMgrGUI* mTable = nullptr;
    CXScrollerView* mScroller = nullptr;
};
