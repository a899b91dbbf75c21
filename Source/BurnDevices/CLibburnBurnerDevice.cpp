/*
 * Runs one CD writer through libburn, from the bus scan to the end of a burn. Media, speeds and
 * burning need the drive grabbed first, which mGrabbed records. StartBurn returns once libburn's
 * own thread has the job, and mBurning stays set until a GetProgress call finds the drive idle, so
 * the caller has to keep polling. Until that poll, Eject does nothing.
 */
#include "CLibburnBurnerDevice.h"

#include <libburn/libburn.h>

using namespace burn;

#include <chrono>
#include <cstring>
#include <thread>

#include "LibburnLibrary.h"

namespace {

// One single-speed unit of libburn in kB/s (audio CD: 75 sectors of 2352 bytes).
constexpr int kCDSpeedKB = 176;

std::vector<std::shared_ptr<CDBurnerDevice>> ScanDrives()
{
    std::vector<std::shared_ptr<CDBurnerDevice>> devices;
    // Without the library every call answers 0, which the scan below takes
    // for "not done yet": it would ask for ever.
    if (!LibburnLibrary::IsAvailable() || !CLibburnDisc::InitializeLibrary())
        return devices;
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan runs on libburn's own thread, which writes both answers when
    // it ends: ask until it has, or it writes into a frame long gone.
    int scanned = 0;
    while ((scanned = burn_drive_scan(&infos, &count)) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    if (scanned < 0 || infos == nullptr)
        return devices;
    for (unsigned int i = 0; i < count; ++i)
        if (infos[i].write_cdr != 0 || infos[i].write_cdrw != 0)
            devices.push_back(std::make_shared<CLibburnBurnerDevice>(&infos[i]));
    return devices;
}

std::string WhatIsMissing()
{
    return LibburnLibrary::IsAvailable()
               ? std::string()
               : "Audio CDs are burnt through the libburn library (libburn.so.4), which is not installed on this "
                 "computer. Install it (the libburn4 package) to burn discs.";
}

} // namespace

CLibburnBurnerDevice::CLibburnBurnerDevice(burn_drive_info* inInfo) : mDrive(inInfo->drive)
{
    // strnlen stops at the end of the array, so a vendor or product that fills it without a final
    // zero is still read within bounds.
    mName = std::string(inInfo->vendor, strnlen(inInfo->vendor, sizeof inInfo->vendor)) + " " +
            std::string(inInfo->product, strnlen(inInfo->product, sizeof inInfo->product));
}

CLibburnBurnerDevice::~CLibburnBurnerDevice()
{
    if (mBurning)
        burn_drive_cancel(mDrive);
    ReleaseMedia();
}

void CLibburnBurnerDevice::InstallScanner()
{
    CDBurnerDeviceList::InstallScanner(&ScanDrives, &WhatIsMissing);
}

CDBurnerDevice::Media CLibburnBurnerDevice::GetMedia()
{
    // Asking for the media grabs the drive and leaves it grabbed until ReleaseMedia or Eject. A
    // drive that cannot be grabbed answers kNone, just like one without a disc.
    if (!mGrabbed && !AcquireMedia())
        return Media::kNone;
    switch (burn_disc_get_status(mDrive)) {
    case BURN_DISC_BLANK:
        return Media::kBlank;
    case BURN_DISC_EMPTY:
        return Media::kNone;
    case BURN_DISC_UNREADY:
        return Media::kBecomingReady;
    default:
        return Media::kNotBlank;
    }
}

std::vector<std::uint32_t> CLibburnBurnerDevice::GetBurnSpeeds()
{
    std::vector<std::uint32_t> speeds;
    if (!mGrabbed)
        return speeds;
    burn_speed_descriptor* list = nullptr;
    if (burn_drive_get_speedlist(mDrive, &list) > 0) {
        // Rounds to the nearest multiple, since a reported speed need not be an exact one: 703
        // kB/s gives (703 + 88) / 176 = 4, where plain division would give 3.
        for (burn_speed_descriptor* d = list; d != nullptr; d = d->next)
            if (d->write_speed > 0)
                speeds.push_back(static_cast<std::uint32_t>((d->write_speed + kCDSpeedKB / 2) / kCDSpeedKB));
        burn_drive_free_speedlist(&list);
    }
    return speeds;
}

bool CLibburnBurnerDevice::AcquireMedia()
{
    if (!mGrabbed)
        mGrabbed = burn_drive_grab(mDrive, 1) > 0;
    return mGrabbed;
}

void CLibburnBurnerDevice::ReleaseMedia()
{
    if (mGrabbed && !mBurning)
        burn_drive_release(mDrive, 0);
    mGrabbed = false;
}

void CLibburnBurnerDevice::Eject()
{
    if (mGrabbed && !mBurning) {
        burn_drive_release(mDrive, 1);
        mGrabbed = false;
    }
}

bool CLibburnBurnerDevice::StartBurn(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage)
{
    mProgress = Progress{};
    mCancelled = false;
    if (!AcquireMedia()) {
        mProgress.state = State::kFailed;
        mProgress.error = "the drive could not be reserved";
        return false;
    }
    mDisc = std::make_unique<CLibburnDisc>();
    if (!mDisc->Build(inLayout, std::move(inImage))) {
        mProgress.state = State::kFailed;
        mProgress.error = mDisc->GetError();
        return false;
    }
    burn_write_opts* options = burn_write_opts_new(mDrive);
    if (options == nullptr) {
        mProgress.state = State::kFailed;
        mProgress.error = "libburn could not make the write options";
        return false;
    }
    burn_write_opts_set_write_type(options, BURN_WRITE_SAO, BURN_BLOCK_SAO);
    burn_write_opts_set_underrun_proof(options, 1);
    // libburn takes the catalogue number as 13 bytes without a final zero; with another length the
    // disc gets none.
    if (inLayout.mcn.size() == 13) {
        unsigned char mcn[13];
        std::memcpy(mcn, inLayout.mcn.data(), 13);
        burn_write_opts_set_mediacatalog(options, mcn);
        burn_write_opts_set_has_mediacatalog(options, 1);
    }
    // A CD-Text pack is 18 bytes long, so 36 bytes are passed on as 2 packs.
    if (!inLayout.cdTextPacks.empty()) {
        std::vector<unsigned char> packs(inLayout.cdTextPacks.begin(), inLayout.cdTextPacks.end());
        burn_write_opts_set_leadin_text(options, packs.data(), static_cast<int>(packs.size() / 18), 0);
    }
    // Speed 0 lets libburn go as fast as it can; a speed of 8 becomes 8 * 176 = 1408 kB/s.
    burn_drive_set_speed(mDrive, 0, inLayout.speed == 0 ? 0 : static_cast<int>(inLayout.speed) * kCDSpeedKB);
    char reasons[BURN_REASONS_LEN];
    // Tests the options against the drive and the layout before anything is written, so a refusal
    // costs no blank disc and its reasons reach the caller through mProgress.
    if (burn_precheck_write(options, mDisc->GetDisc(), reasons, 0) <= 0) {
        burn_write_opts_free(options);
        mProgress.state = State::kFailed;
        mProgress.error = reasons;
        return false;
    }
    // Writing goes on in libburn's thread after this call returns, so mDisc has to stay alive
    // until the drive is idle. The options can go at once because libburn holds its own reference
    // to them.
    burn_disc_write(options, mDisc->GetDisc());
    burn_write_opts_free(options);
    mBurning = true;
    mProgress.state = State::kPreparing;
    return true;
}

CDBurnerDevice::Progress CLibburnBurnerDevice::GetProgress()
{
    if (!mBurning)
        return mProgress;
    burn_progress progress{};
    const burn_drive_status status = burn_drive_get_status(mDrive, &progress);
    switch (status) {
    case BURN_DRIVE_IDLE:
        mBurning = false;
        // A cancelled burn ends idle too, so the flag is tested first; otherwise a cancel could be
        // reported as a failure.
        if (mCancelled) {
            mProgress.state = State::kCancelled;
        } else if (burn_drive_wrote_well(mDrive) != 0) {
            mProgress.state = State::kDone;
            mProgress.fraction = 1.0f;
        } else {
            mProgress.state = State::kFailed;
            mProgress.error = "libburn reported a failed burn";
        }
        return mProgress;
    case BURN_DRIVE_WRITING_LEADOUT:
    case BURN_DRIVE_CLOSING_TRACK:
    case BURN_DRIVE_CLOSING_SESSION:
        mProgress.state = State::kClosing;
        break;
    case BURN_DRIVE_WRITING:
    case BURN_DRIVE_WRITING_PREGAP:
        mProgress.state = State::kWriting;
        break;
    default:
        mProgress.state = State::kPreparing;
        break;
    }
    mProgress.track = static_cast<std::uint32_t>(progress.track + 1);
    // While the total is still 0 the last fraction stays, which avoids a division by zero.
    if (progress.sectors > 0)
        mProgress.fraction = static_cast<float>(progress.sector) / static_cast<float>(progress.sectors);
    return mProgress;
}

void CLibburnBurnerDevice::Cancel()
{
    if (mBurning) {
        // The burn does not end here: kCancelled appears only when a later GetProgress finds the
        // drive idle.
        mCancelled = true;
        burn_drive_cancel(mDrive);
    }
}
