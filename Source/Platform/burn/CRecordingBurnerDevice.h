#pragma once
// CRecordingBurnerDevice: the burner device double. It records the layout it
// is given and every call, plays a scripted disc (blank or not, or none), and
// "writes" by reading each track's data from the image in 2352-byte reads on
// the caller's poll, keeping every track's bytes. Scripts: cancel
// after a number of reads, fail to start, a track whose image is short.

#include <mutex>
#include <string>
#include <vector>

#include "CDBurnerDevice.h"

class CRecordingBurnerDevice : public CDBurnerDevice {
public:
    explicit CRecordingBurnerDevice(std::string inName = "Recording Burner", bool inISRC = true, bool inCDText = true);

    std::string GetName() const override { return mName; }
    bool CanWriteISRC() const override { return mISRC; }
    bool CanWriteCDText() const override { return mCDText; }
    Media GetMedia() override;
    std::vector<std::uint32_t> GetBurnSpeeds() override { return speeds; }
    bool AcquireMedia() override;
    void ReleaseMedia() override;
    void Eject() override;
    bool StartBurn(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage) override;
    // Writes up to sectorsPerPoll sectors per call.
    Progress GetProgress() override;
    void Cancel() override;

    // ---- Script ----------------------------------------------------------------
    std::vector<Media> mediaSequence{Media::kBlank}; // one per GetMedia call; the last repeats
    std::vector<std::uint32_t> speeds{4, 8, 16};
    std::uint32_t sectorsPerPoll = 4096;
    bool refuseStart = false;

    // ---- Record ----------------------------------------------------------------
    std::vector<std::string> calls;
    CDBurnLayout layout;
    std::vector<std::vector<std::uint8_t>> trackBytes; // each track's bytes as read
    std::uint64_t bytesRead = 0;
    int ejects = 0;

private:
    std::string mName;
    bool mISRC;
    bool mCDText;
    std::size_t mMediaCall = 0;
    std::shared_ptr<CDBurnImageSource> mImage;
    Progress mProgress;
    std::size_t mTrack = 0;
    std::uint32_t mSector = 0;
    bool mCancel = false;
};
