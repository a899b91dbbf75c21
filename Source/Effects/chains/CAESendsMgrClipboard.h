#pragma once
// CAESendsMgrClipboard: the application-wide clipboard of effect chains. It
// keeps one temporary file holding a copied chain's project data ('asnM'
// from its first byte); each copy replaces the file (the old one is deleted
// from the disk), pasting reads it and leaves it as it was, and disposing of
// the clipboard deletes it. Made at start-up, disposed of at tear-down.
// Main thread only.

#include "MacTypes.h"

class CFile;

class CAESendsMgrClipboard {
public:
    virtual ~CAESendsMgrClipboard();

    // True when there is no file or it is empty.
    virtual bool IsClipboardEmpty() const;
    // Deletes the current file, then makes a new empty temporary file, open
    // for reading and writing. 'nilP' without the audio file factory.
    virtual OSStatus CreateNewClipboardFile();
    virtual CFile* GetClipboardFile() const { return mFile; }

    static OSStatus CreateAESendsMgrClipStaticInstance();
    static CAESendsMgrClipboard* GetAESendsMgrClip();
    static void DisposeAESendsMgrClipStaticInstance();

private:
    CAESendsMgrClipboard() = default;
    void ReleaseFile();

    CFile* mFile = nullptr;
};
