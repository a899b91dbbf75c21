/*
 * Asks the user how headerless sample data is laid out and turns the answers into parameters for
 * opening a raw file. ExecuteDialog is the whole path: it finds the controls, fills them from the
 * caller's format, runs the dialog and copies the answers back only when it is accepted. Format
 * counts its choices from 1 while the combo boxes count from 0, so SetFormat and
 * DoCollectDLGValues convert in opposite directions. ToAudioFilePrms needs no dialog and can be
 * used on a format alone.
 */
#include "CXRawFileFormatDLG.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include "CAudioFilePrms.h"
#include "CXAudioPutArea.h"
#include "CXRawDataArea.h"
#include "StatusCodes.h"

CXRawFileFormatDLG::CXRawFileFormatDLG() : CXDialog("CXRawFileImportDLG", "ApplicationDLGs") {}

OSStatus CXRawFileFormatDLG::FinishCreate()
{
    // A dialog that is not loaded but reports no error still answers a failure, so a caller never
    // takes 0 for a usable dialog.
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusNilPointer;
    CXDialog::FinishCreate();
    // qobject_cast gives null for a missing control and for one of another class, so the single
    // check below covers both.
    mByteOrder = qobject_cast<QComboBox*>(FindControlByID(kSignature, 1));
    mSampleFormat = qobject_cast<QComboBox*>(FindControlByID(kSignature, 2));
    mChannels = qobject_cast<QComboBox*>(FindControlByID(kSignature, 3));
    mRate = qobject_cast<QLineEdit*>(FindControlByID(kSignature, 4));
    mOffset = qobject_cast<QLineEdit*>(FindControlByID(kSignature, 5));
    if (mByteOrder == nullptr || mSampleFormat == nullptr || mChannels == nullptr || mRate == nullptr ||
        mOffset == nullptr)
        return kStatusNilPointer;
    return kStatusNoErr;
}

void CXRawFileFormatDLG::SetFormat(const Format& inFormat)
{
    // Stored before the controls are checked, so GetFormat answers it even when there are none to
    // fill.
    mFormat = inFormat;
    if (mByteOrder == nullptr)
        return;
    mByteOrder->setCurrentIndex(inFormat.byteOrder == 1 ? 0 : 1);
    // Formats 1 to 5 become indexes 0 to 4; any other value selects index 1, the 16-bit item.
    mSampleFormat->setCurrentIndex(inFormat.sampleFormat >= 1 && inFormat.sampleFormat <= 5 ? inFormat.sampleFormat - 1
                                                                                             : 1);
    mChannels->setCurrentIndex(inFormat.channels == 1 ? 0 : 1);
    // Ten significant digits keep a fractional rate such as 44100.25 whole, where the default six
    // would show 44100.2.
    mRate->setText(QString::number(inFormat.sampleRate, 'g', 10));
    mOffset->setText(QString::number(inFormat.headerOffset));
}

OSStatus CXRawFileFormatDLG::DoCollectDLGValues()
{
    if (mByteOrder == nullptr)
        return kStatusNilPointer;
    // Commas that group thousands ("44,100") are dropped; another comma, the
    // decimal key of many keyboards ("22050,5"), reads as the point.
    QString typed = mRate->text().trimmed();
    static const QRegularExpression kGroupedThousands(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    if (kGroupedThousands.match(typed).hasMatch())
        typed.remove(QLatin1Char(','));
    else
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool rateOK = false;
    // A typed "44,1" arrives here as 44.1, which is below the minimum, so the field is set to 4000
    // and the dialog stays open.
    const double rate = typed.toDouble(&rateOK);
    bool offsetOK = false;
    const qulonglong offset = mOffset->text().trimmed().toULongLong(&offsetOK);
    if (!rateOK || !std::isfinite(rate) || rate < kMinSampleRate || rate > kMaxSampleRate) {
        // A rate outside the range is put back at its nearest end, where the
        // user sees it before the file is opened at it.
        if (rateOK && std::isfinite(rate))
            mRate->setText(QString::number(std::clamp(rate, kMinSampleRate, kMaxSampleRate), 'g', 10));
        mRate->setFocus();
        mRate->selectAll();
        return kStatusParamErr;
    }
    // The header offset has 32 bits: without this limit 4294967296 would be cast to 0.
    if (!offsetOK || offset > 0xFFFFFFFFull) {
        mOffset->setFocus();
        mOffset->selectAll();
        return kStatusParamErr;
    }
    // Nothing is stored until both fields have passed, so a refused entry leaves the earlier
    // format complete.
    mFormat.byteOrder = mByteOrder->currentIndex() == 0 ? 1 : 2;
    mFormat.sampleFormat = mSampleFormat->currentIndex() + 1;
    mFormat.channels = mChannels->currentIndex() + 1;
    mFormat.sampleRate = rate;
    mFormat.headerOffset = static_cast<std::uint32_t>(offset);
    return kStatusNoErr;
}

OSStatus CXRawFileFormatDLG::ExecuteDialog(Format& ioFormat)
{
    CXRawFileFormatDLG dialog;
    const OSStatus status = dialog.FinishCreate();
    if (status != kStatusNoErr)
        return status;
    dialog.SetFormat(ioFormat);
    if (dialog.RunModal() != 1)
        return kStatusUserCanceled;
    ioFormat = dialog.GetFormat();
    return kStatusNoErr;
}

void CXRawFileFormatDLG::ToAudioFilePrms(const Format& inFormat, CAudioFilePrms& ioPrms)
{
    ioPrms.SetFileType(TypeCode("RAW "));
    ioPrms.SetByteOrder(CXRawDataArea::ByteOrderOfItem(inFormat.byteOrder));
    ioPrms.SetSamplingFreq(static_cast<float>(inFormat.sampleRate));
    const bool known = inFormat.sampleFormat >= CXAudioPutArea::kSample8 &&
                       inFormat.sampleFormat <= CXAudioPutArea::kSample32Float;
    // Cleared before the sample format is applied, so that a float flag already in the record does
    // not carry over to integer samples.
    ioPrms.Set32BitsAreFloats(0);
    CXAudioPutArea::ApplySampleFormatItem(known ? inFormat.sampleFormat : CXAudioPutArea::kSample16, ioPrms);
    if (inFormat.channels == 1 || inFormat.channels == 2)
        ioPrms.SetNumOfChannels(static_cast<std::uint16_t>(inFormat.channels));
    ioPrms.SetSampleOffset(inFormat.headerOffset);
}
