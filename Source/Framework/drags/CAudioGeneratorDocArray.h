#pragma once
// The documents dragged from the open-documents list, the data of the 'VmAD'
// flavour inside this process (not owned by the drag): for each document in
// the list's order its type code (1: an audio file editor document) and its
// file (empty for a document without one), and the document itself for the
// list it came from. A receiver adds files through their documents, so that a
// file open already is not opened a second time.

#include <cstdint>
#include <vector>

#include "FSRef.h"

class CAudioGeneratorDoc;

class CAudioGeneratorDocArray {
public:
    static constexpr std::uint32_t kAudioFileEditorDoc = 1;

    struct Item {
        std::uint32_t type = 0;
        FSRef file;
        CAudioGeneratorDoc* document = nullptr; // not owned
    };

    void Append(std::uint32_t inType, const FSRef& inFile, CAudioGeneratorDoc* inDocument = nullptr)
    {
        mItems.push_back({inType, inFile, inDocument});
    }
    void Clear() { mItems.clear(); }
    const std::vector<Item>& GetItemsArray() const { return mItems; }
    // True when one of the documents has the type.
    bool IsThereAudioGeneratorDocByType(std::uint32_t inType) const;
    // The files of the documents of the type, in list order, each once.
    std::vector<FSRef> GetFilesOfType(std::uint32_t inType) const;

private:
    std::vector<Item> mItems;
};
