#pragma once
// CXRawDataArea: the panel of the raw-data file dialogs, where the user
// describes headerless sample data: sample format, channels, sample rate,
// byte order and, when opening, the offset at which the samples begin and
// the option that travels with each opened file. It starts from a parameter
// record and on accept writes the description back into it. The pop-ups'
// items are those of the audio save panel and of the raw-format dialog,
// which share their conversions.
// Qt-free: the dialogs show it.

#include <cstdint>
#include <string>

#include "FileDialogArea.h"
#include "MacTypes.h"

class CAudioFilePrms;

class CXRawDataArea : public FileDialogArea {
public:
    // Control IDs (signature 'afFu').
    static constexpr std::int32_t kSampleFormatPopup = 1001;
    static constexpr std::int32_t kChannelsPopup = 1002;
    static constexpr std::int32_t kSampleRateEdit = 1003;
    static constexpr std::int32_t kSampleOffsetEdit = 1004;
    static constexpr std::int32_t kByteOrderPopup = 1005;
    static constexpr std::int32_t kOptionCheckbox = 2000;

    // Items of the byte order pop-up.
    static constexpr std::int32_t kBigEndian = 1;
    static constexpr std::int32_t kLittleEndian = 2;

    static constexpr const char* kPutWindow = "Put RawData";
    static constexpr const char* kGetWindow = "Get RawData";

    // ioPrms (not owned) is read at the start and written on accept. The
    // open form (inOpening) shows the offset and the option checkbox.
    CXRawDataArea(CAudioFilePrms* ioPrms, bool inOpening, std::uint8_t inOption = 0);

    std::string GetInterfaceFile() const override { return "CXNavResources"; }
    std::string GetWindowName() const override { return mOpening ? kGetWindow : kPutWindow; }

    void Start(FileDialogHost& ioHost) override;
    void ControlChanged(FileDialogHost& ioHost, std::int32_t inID) override;
    void Accepting(FileDialogHost& ioHost) override;

    std::uint8_t GetOption() const { return static_cast<std::uint8_t>(ValueOf(kOptionCheckbox) != 0 ? 1 : 0); }

    // The byte order of the pop-up's item: 1 big-endian, any other little.
    static std::int32_t ByteOrderOfItem(std::int32_t inItem);
    // A whole number of bytes; negative or unreadable text gives 0.
    static std::uint32_t ReadSampleOffset(const std::string& inText);

private:
    CAudioFilePrms* mPrms;
    bool mOpening;
};
