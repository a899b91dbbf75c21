/*
 * Sends SCSI commands to devices through the generic SCSI driver of Linux and turns the answers
 * into status codes. Exec checks a command, builds its header, and passes it either to a simulated
 * target, if one is set, or to the device node found by ListDevices. Both ways fill the same
 * header, so decoding, byte count and sense text are shared. ListDevices reads the devices from
 * sysfs and sorts them, and Exec relies on that order when it picks a device by index.
 */
#include "CSCSI.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ScsiTarget.h"
#include "StatusCodes.h"

namespace {

// Not owned: the target must live until it is replaced or set to null and no Exec is still using
// it.
std::atomic<ScsiTarget*> sTarget{nullptr};

// Sixteen entries, one for each value of the 4-bit key, so the masked key needs no range check.
const char* const kSenseKeys[16] = {"No Sense", "Recovered Error", "Not Ready", "Medium Error", "Hardware Error",
                                    "Illegal Request", "Unit Attention", "Data Protect", "Blank Check",
                                    "Vendor Specific", "Copy Aborted", "Aborted Command", "Equal (now obsolete)",
                                    "Volume Overflow", "Miscompare", "Unknown Sense Code"};

struct SenseText {
    std::uint16_t code;
    const char* text;
};
const SenseText kSenseTexts[] = {
    {0x0000, "No additional sense information"},
    {0x0401, "Logical unit not ready, in process of becoming ready"},
    {0x2000, "Invalid command operation code"},
    {0x2400, "Invalid field in CDB"},
    {0x2500, "Logical unit not supported"},
    {0x2900, "Power on, reset or bus device reset occurred"},
    {0x3A00, "Medium not present"},
    {0x4400, "Internal target failure"},
    {0x4700, "SCSI Parity error"},
};

} // namespace

void CSCSI::SetSimulatedTarget(ScsiTarget* inTarget)
{
    sTarget.store(inTarget);
}

// The trailing %c catches extra characters: "2:0:1:0" fills four values and passes, "2:0:1:0x"
// fills five and fails. outDevice is written just on success.
bool CSCSI::ParseHCTL(const std::string& inName, Device* outDevice)
{
    int values[4] = {};
    char tail = 0;
    if (std::sscanf(inName.c_str(), "%d:%d:%d:%d%c", &values[0], &values[1], &values[2], &values[3], &tail) != 4)
        return false;
    outDevice->host = values[0];
    outDevice->channel = values[1];
    outDevice->target = values[2];
    outDevice->lun = values[3];
    return true;
}

std::vector<CSCSI::Device> CSCSI::ListDevices(int inPeripheralType, const std::string& inSysRoot)
{
    namespace fs = std::filesystem;
    std::vector<Device> devices;
    std::error_code error;
    const fs::path root = fs::path(inSysRoot) / "class" / "scsi_generic";
    // The error_code forms throw nothing; a missing folder gives an empty list.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::ifstream typeFile(it->path() / "device" / "type");
        int type = -1;
        if (!(typeFile >> type) || type != inPeripheralType)
            continue;
        Device device;
        // The link's last part is the address, such as 2:0:1:0.
        const fs::path target = fs::read_symlink(it->path() / "device", error);
        if (error || !ParseHCTL(target.filename().string(), &device)) {
            // The loop tests error, so one unreadable link would otherwise end the scan.
            error.clear();
            continue;
        }
        device.path = "/dev/" + it->path().filename().string();
        devices.push_back(device);
    }
    // Directory order is unspecified; sorting makes an index mean the same device while the set is
    // unchanged.
    std::sort(devices.begin(), devices.end(), [](const Device& a, const Device& b) {
        return std::tie(a.host, a.channel, a.target, a.lun) < std::tie(b.host, b.channel, b.target, b.lun);
    });
    return devices;
}

// Reads bytes 2, 12 and 13, so inSense must hold at least 14 bytes.
std::string CSCSI::SenseString(const std::uint8_t* inSense, bool inVerbose)
{
    const std::uint8_t key = inSense[2] & 0x0F;
    const std::uint8_t asc = inSense[12];
    const std::uint8_t ascq = inSense[13];
    char text[160];
    std::string line;
    if (inVerbose) {
        std::snprintf(text, sizeof(text), "Key: $%02x, ASC: $%02x, ASCQ: $%02x  ", key, asc, ascq);
        line = text;
    }
    line += kSenseKeys[key];
    line += ", ";
    // ASC $04 with ASCQ $01 gives 4 * 256 + 1 = 0x0401, the form used in kSenseTexts.
    const std::uint16_t code = static_cast<std::uint16_t>(asc * 256 + ascq);
    for (const SenseText& entry : kSenseTexts) {
        if (entry.code == code)
            return line + entry.text;
    }
    // For these two codes the ASCQ is a number to show, so the table cannot list them.
    if (asc == 0x40) {
        std::snprintf(text, sizeof(text), "Diagnostic failure on component $%02x", ascq);
        line += text;
    } else if (asc == 0x4D) {
        std::snprintf(text, sizeof(text), "Tagged overlapped commands, queue tag = $%02x", ascq);
        line += text;
    }
    return line;
}

OSStatus CSCSI::Exec(const SCSIInterface& inAddress, const std::uint8_t* inCdb, std::uint8_t inCdbLength,
                     void* ioData, std::uint32_t* ioLength, std::int16_t inDirection, bool inAllowShort)
{
    if (inCdb == nullptr)
        return kStatusNilPointer;
    if (inCdbLength == 0 || inCdbLength > 16)
        return kStatusBadArgument;
    const std::uint32_t asked = ioLength != nullptr ? *ioLength : 0;
    // Cleared at once, so the early returns below report 0 bytes moved.
    if (ioLength != nullptr)
        *ioLength = 0;
    std::uint8_t sense[18] = {};
    sg_io_hdr_t hdr;
    BuildSgIoHdr(&hdr, inCdb, inCdbLength, ioData, asked, inDirection, sense);

    if (ScsiTarget* target = sTarget.load()) {
        const int host = inAddress.useTaskDeviceInterface != 0 ? 0 : inAddress.bus;
        if (!target->IsPresent(host, inAddress.scsiID, inAddress.lun))
            return kScsiNoDevice;
        target->Execute(&hdr);
    } else {
        std::string path;
        if (inAddress.useTaskDeviceInterface != 0) {
            const std::vector<Device> devices = ListDevices(inAddress.peripheralDeviceType);
            // scsiID is an index into the sorted list; past its end, path stays empty and the
            // result is kScsiNoDevice.
            if (inAddress.scsiID < devices.size())
                path = devices[inAddress.scsiID].path;
        } else {
            for (const Device& device : ListDevices(inAddress.peripheralDeviceType)) {
                if (device.host == inAddress.bus && device.channel == 0 && device.target == inAddress.scsiID &&
                    device.lun == inAddress.lun)
                    path = device.path;
            }
        }
        if (path.empty())
            return kScsiNoDevice;
        const int fd = ::open(path.c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
        if (fd < 0)
            return kScsiNoDevice;
        const int result = ::ioctl(fd, SG_IO, &hdr);
        ::close(fd);
        // This means the driver refused the request; an error from the device itself is in hdr.
        if (result < 0)
            return kScsiTransportError;
    }
    const ScsiOutcome outcome = DecodeSgIoHdr(hdr);
    if (ioLength != nullptr) {
        // resid is the part not moved: 2048 asked with 2012 left gives 36. A negative resid counts
        // as 0.
        const std::int64_t moved = static_cast<std::int64_t>(asked) - std::max(outcome.resid, 0);
        *ioLength = static_cast<std::uint32_t>(std::max<std::int64_t>(moved, 0));
    }
    // Status 2 is CHECK CONDITION; the length test covers the bytes SenseString reads.
    if (outcome.status == 2 && outcome.senseLength >= 14)
        std::fprintf(stderr, "%s\n", SenseString(outcome.sense, true).c_str());
    return ScsiOutcomeStatus(outcome, inAllowShort);
}
