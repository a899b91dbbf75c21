#pragma once
// The drag of open documents from the open-documents list: 'VmAD' carries
// the array of selected documents (not owned) to receivers of this process,
// also when it is null; when an audio file editor document is among them,
// 'phfs' promises an AIFF file ('VmSD'). Otherwise no file is offered.

#include "CAudioDragTask.h"

class CAudioGeneratorDocArray;

class CDocumentDragTask : public CAudioDragTask {
public:
    static constexpr OSType kAddressFlavor = TypeCode("VmAD");
    static constexpr OSType kPromisedFlavor = TypeCode("VmSD");

    // inHasAudioEditorDoc: whether the selection holds an audio file editor
    // document (the document list answers it).
    CDocumentDragTask(QWidget* inSource, const QRect& inDragRect, CAudioGeneratorDocArray* inDocuments,
                      bool inHasAudioEditorDoc, FileWriter inWriter)
        : CAudioDragTask(inSource, inDragRect), mDocuments(inDocuments), mHasAudioEditorDoc(inHasAudioEditorDoc),
          mWriter(std::move(inWriter))
    {
    }
    void AddFlavors(CXDragMimeData& ioData) override;

private:
    CAudioGeneratorDocArray* mDocuments;
    bool mHasAudioEditorDoc;
    FileWriter mWriter;
};
