/*
 * Answers questions by type about the dragged documents with linear scans of one list, which keep
 * its order.
 */
#include "CAudioGeneratorDocArray.h"

#include <algorithm>

bool CAudioGeneratorDocArray::IsThereAudioGeneratorDocByType(std::uint32_t inType) const
{
    return std::any_of(mItems.begin(), mItems.end(), [inType](const Item& inItem) { return inItem.type == inType; });
}

std::vector<FSRef> CAudioGeneratorDocArray::GetFilesOfType(std::uint32_t inType) const
{
    std::vector<FSRef> files;
    // Documents without a file are skipped; items A, B, A give A, B.
    for (const Item& item : mItems)
        if (item.type == inType && !item.file.IsEmpty() && std::find(files.begin(), files.end(), item.file) == files.end())
            files.push_back(item.file);
    return files;
}
