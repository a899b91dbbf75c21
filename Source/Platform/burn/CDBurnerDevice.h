#pragma once
// The CD burner device of our layer: what the CD burner needs of a drive.
// A burn is laid out as a disc of audio tracks taken from one CD image
// (16-bit stereo 44.1 kHz little-endian samples, 2352 bytes a sector); each
// track's data start at the image sector of its index 00 (its pause) and its
// index 01 lies a number of sectors further. The first track's pause before
// LBA 0 is the drive's own (150 sectors of silence), so its data start at its
// index 01 less any pause beyond those 150 sectors.
//
// The device reads the image through a CDBurnImageSource on a thread of its
// own while the burn runs; the main thread polls Progress on its run loop
// and may Cancel. Implementations: libburn (CLibburnBurnerDevice) and the
// recording double (CRecordingBurnerDevice) the tests script.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CDBurnTrack {
    std::uint64_t firstSector = 0;    // image sector where the track's data start
    std::uint32_t sectors = 0;        // data sectors (pause part included)
    std::uint32_t index01Sector = 0;  // index 01, relative to firstSector (0: no index 00 part)
    std::string isrc;                 // 12 characters or empty
    bool preEmphasis = false;
    bool copyPermitted = false;
};

struct CDBurnLayout {
    std::vector<CDBurnTrack> tracks;
    std::string mcn;                        // 13 digits or empty
    std::vector<std::uint8_t> cdTextPacks;  // 18-byte packs, empty for none
    std::uint32_t speed = 0;                // multiple of single speed; 0 the drive's best
};

// Reads bytes of the image at a byte offset; answers the count read (short
// only at the end or on a failure). Called from the device's thread.
class CDBurnImageSource {
public:
    virtual ~CDBurnImageSource() = default;
    virtual std::int64_t ReadAt(std::uint64_t inOffset, std::uint8_t* outBytes, std::size_t inCount) = 0;
    virtual std::uint64_t GetSize() const = 0;
};

class CDBurnerDevice {
public:
    enum class Media { kNone, kBlank, kNotBlank, kBecomingReady };
    enum class State { kIdle, kPreparing, kWriting, kClosing, kDone, kFailed, kCancelled };
    struct Progress {
        State state = State::kIdle;
        float fraction = 0.0f;
        std::uint32_t track = 0;
        std::string error;
    };

    static constexpr std::uint32_t kSectorBytes = 2352;
    static constexpr std::uint32_t kFirstPregapSectors = 150;

    virtual ~CDBurnerDevice() = default;

    virtual std::string GetName() const = 0;
    virtual bool CanWriteISRC() const = 0;
    virtual bool CanWriteCDText() const = 0;
    virtual Media GetMedia() = 0;
    // Speeds the disc in the drive allows, as multiples of single speed.
    virtual std::vector<std::uint32_t> GetBurnSpeeds() = 0;
    virtual bool AcquireMedia() = 0;
    virtual void ReleaseMedia() = 0;
    virtual void Eject() = 0;
    // Starts the burn; false (with Progress().error) when it cannot start.
    virtual bool StartBurn(const CDBurnLayout& inLayout, std::shared_ptr<CDBurnImageSource> inImage) = 0;
    virtual Progress GetProgress() = 0;
    virtual void Cancel() = 0;
};

// The drives of the machine, through an installable scanner (the tests
// install theirs; the program installs libburn's at start-up).
class CDBurnerDeviceList {
public:
    using Scanner = std::vector<std::shared_ptr<CDBurnerDevice>> (*)();
    // What the scanner needs to find any drive and is missing (a library
    // that is not installed) as a sentence for the user, or "" when it
    // lacks nothing.
    using Lack = std::string (*)();
    static void InstallScanner(Scanner inScanner, Lack inLack = nullptr);
    static std::vector<std::shared_ptr<CDBurnerDevice>> Scan();
    static std::string WhatIsMissing();
};
