#pragma once
// CLibburnBurnerDevice: a CD drive through libburn. StartBurn lays the disc
// out with CLibburnDisc, writes session-at-once with the media catalogue
// number and our own CD-Text packs in the lead-in, and lets libburn's thread
// read the image; GetProgress polls the drive. InstallScanner makes the
// drive list of CDBurnerDeviceList come from libburn's bus scan.

#include <memory>
#include <string>

#include "CDBurnerDevice.h"
#include "CLibburnDisc.h"

namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn

class CLibburnBurnerDevice : public CDBurnerDevice {
public:
    explicit CLibburnBurnerDevice(burn::burn_drive_info* inInfo);
    ~CLibburnBurnerDevice() override;

    static void InstallScanner();

    std::string GetName() const override { return mName; }
    bool CanWriteISRC() const override { return true; }
    bool CanWriteCDText() const override { return true; }
    Media GetMedia() override;
    std::vector<std::uint32_t> GetBurnSpeeds() override;
    bool AcquireMedia() override;
    void ReleaseMedia() override;
    void Eject() override;
    bool StartBurn(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage) override;
    Progress GetProgress() override;
    void Cancel() override;

private:
    burn::burn_drive* mDrive = nullptr;
    std::string mName;
    bool mGrabbed = false;
    bool mBurning = false;
    bool mCancelled = false;
    std::unique_ptr<CLibburnDisc> mDisc;
    Progress mProgress;
};
