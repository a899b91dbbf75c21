/*
 * Saves a frame range of a player's audio file as a new file in the temporary folder and answers
 * its path. The two entry points differ only in where the range and the name suffix come from, and
 * both end in WriteRange. Each reason for not writing gives an empty string, so callers need only
 * one test.
 */
#include "CDragFileWriter.h"

#include <filesystem>

#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioFilePrms.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "UserFolders.h"

std::string CDragFileWriter::WriteSelection(CAudioFilePlayer& inPlayer)
{
    CAudioSelection* selection = inPlayer.GetAudioSelection();
    if (selection == nullptr)
        return {};
    // Works on a copy, so that the player's selection object can be released before the save
    // starts.
    CAudioSelection range(*selection);
    selection->Release(nullptr);
    return WriteRange(inPlayer, range, " selection");
}

std::string CDragFileWriter::WriteSelectedRegion(CAudioFilePlayer& inPlayer)
{
    const CAudioRegion* region = inPlayer.GetSelectedAudioRegion();
    if (region == nullptr)
        return {};
    CAudioSelection range(kChannelBoth, region->GetRegionStart(), region->GetRegionEnd());
    return WriteRange(inPlayer, range, " " + std::string(region->GetRegionName().c_str()));
}

std::string CDragFileWriter::WriteRange(CAudioFilePlayer& inPlayer, CAudioSelection& inRange,
                                        const std::string& inSuffix)
{
    CAudioFile* file = inPlayer.GetAudioFile();
    if (file == nullptr || inRange.GetSelectionLength() == 0)
        return {};
    std::string folder;
    if (UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, folder) != 0)
        return {};
    CAudioFilePrms* prms = file->GetAudioFilePrms();
    if (prms == nullptr)
        return {};
    // The dragged file is named after the audio file, with its extension.
    std::string base = std::filesystem::path(file->GetFullPathName().c_str()).stem().string();
    if (base.empty())
        base = "Untitled";
    CXString extended(base + inSuffix);
    CAudioFileFactory::AddExtension(&extended, prms->GetAudioFileType(), nullptr);
    const std::filesystem::path wanted = std::filesystem::path(folder) / extended.c_str();
    std::filesystem::path path = wanted;
    // Counts up from 2 until a name is free: if "Kick selection.wav" exists, "Kick selection
    // 2.wav" is tried, then "Kick selection 3.wav". The number goes before the extension, and each
    // try starts from the wanted name, so numbers don't pile up.
    for (int n = 2; std::filesystem::exists(path); ++n)
        path = wanted.parent_path() / (wanted.stem().string() + " " + std::to_string(n) + wanted.extension().string());
    // One channel selected: a mono file of it; both: the file's channels.
    const OSStatus status = file->DoSaveAudioSelectionAs(path.string(), &inRange, prms, 0, nullptr);
    prms->Release(nullptr);
    return status == 0 ? path.string() : std::string();
}
