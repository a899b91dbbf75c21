#pragma once
// CXRawFileFormatDLG: the dialog that describes headerless sample data
// ("CXRawFileImportDLG" of "ApplicationDLGs"): byte order, sample format,
// channels, sample rate and the header bytes to skip. ToAudioFilePrms turns
// the answers into the parameters a raw file is opened with.

#include <cstdint>

#include "CXDialog.h"

class CAudioFilePrms;
class QComboBox;
class QLineEdit;

class CXRawFileFormatDLG : public CXDialog {
public:
    // Byte order 1 big-endian, 2 little-endian; sample format 1 8-bit,
    // 2 16-bit, 3 24-bit, 4 32-bit integer, 5 32-bit float; 1 or 2
    // channels. The defaults are the proposal of a new import.
    struct Format {
        std::int32_t byteOrder = 1;
        std::int32_t sampleFormat = 2;
        std::int32_t channels = 2;
        double sampleRate = 44100.0;
        std::uint32_t headerOffset = 0;
    };
    static constexpr OSType kSignature = TypeCode("rawD");

    CXRawFileFormatDLG();

    OSStatus FinishCreate() override;
    void SetFormat(const Format& inFormat);
    // The rates the dialog takes, in hertz.
    static constexpr double kMinSampleRate = 4000.0;
    static constexpr double kMaxSampleRate = 192000.0;

    // The controls' values; a rate that is not a number or an offset that is
    // not a whole number keeps the dialog open, and so does a rate outside
    // the range, which the field then shows at the nearest end.
    OSStatus DoCollectDLGValues() override;
    const Format& GetFormat() const { return mFormat; }

    // Runs the dialog on ioFormat: 0 with the answers, -128 when cancelled,
    // the load status when the dialog cannot be made.
    static OSStatus ExecuteDialog(Format& ioFormat);
    // Fills raw-file parameters: type 'RAW ', byte order, rate, bits and
    // float flag of the sample format (16 bits for an unknown one), 1 or 2
    // channels (another count keeps the record's) and the sample offset.
    static void ToAudioFilePrms(const Format& inFormat, CAudioFilePrms& ioPrms);

private:
    QComboBox* mByteOrder = nullptr;
    QComboBox* mSampleFormat = nullptr;
    QComboBox* mChannels = nullptr;
    QLineEdit* mRate = nullptr;
    QLineEdit* mOffset = nullptr;
    Format mFormat;
};
