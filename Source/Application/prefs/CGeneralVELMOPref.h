#pragma once
// The general preferences ('gnlD', version 3.1, 2184 bytes): the working
// folders of the audio file factory and a few switches of documents,
// sliders, meters and overviews. Each folder's whole UTF-8 path is kept in
// the record's reserved tail (its folder field holds the name only), so the
// record keeps its size.

#include "CAppPreference.h"

class CGeneralVELMOPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 2184;
    static constexpr float kVersion = 3.1f;
    // The folder fields and the texts of their paths in the tail.
    enum Folder : int { kTempFolder = 0, kOvrwFolder, kRecFolder, kBatchFolder, kNumFolders };
    static constexpr std::uint32_t kPathsOffset = 296;
    static constexpr std::uint32_t kPathSize = 472;

    CGeneralVELMOPref();

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    std::uint16_t GetDisposeDocOnCloseFlag() const;
    std::uint16_t GetLinkLRSlidersCntrlsFlag() const;
    std::uint16_t GetKeepValueForPeakLevelFlag() const;
    std::int16_t GetFastRebuildField() const;
    std::int16_t GetPeakDetectionCode() const;

    std::string GetFolderPath(Folder inFolder) const;
    void SetFolderPath(Folder inFolder, const std::string& inPath);

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    static std::uint32_t FolderOffset(Folder inFolder);
};
