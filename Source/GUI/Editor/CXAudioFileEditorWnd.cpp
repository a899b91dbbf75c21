#include "CXAudioFileEditorWnd.h"

#include <cmath>
#include <cstdio>

#include <QLabel>

#include "CAudioSample.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr ControlID kInfoLineID{TypeCode("info"), 1};

} // namespace

CXAudioFileEditorWnd::CXAudioFileEditorWnd(const std::string& inWindowName, const std::string& inFileName,
                                           CCommandHandler* inHandler, QWidget* inParent)
    : CXDocWindow(inWindowName, inFileName, inHandler, inParent)
{
    mInfo = qobject_cast<QLabel*>(FindControlByID(kInfoLineID));
}

CXAudioFileEditorWnd::~CXAudioFileEditorWnd()
{
    if (mSample != nullptr)
        mSample->Release(this);
}

OSStatus CXAudioFileEditorWnd::Initialize(CAudioSample* inSample)
{
    if (inSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    if (!IsLoaded())
        return GetLoadStatus() != kStatusNoErr ? GetLoadStatus() : kStatusMissingObject;
    if (inSample != mSample) {
        inSample->AddRef(this);
        if (mSample != nullptr)
            mSample->Release(this);
        mSample = inSample;
    }
    DoUpdateAudioFileInfo();
    return kStatusNoErr;
}

std::string CXAudioFileEditorWnd::GetAudioFileInfoText() const
{
    if (mSample == nullptr)
        return {};
    const double rate = mSample->GetSamplingFreq();
    const std::uint32_t frames = mSample->GetNumOfFrames();
    const double seconds = rate > 0.0 ? static_cast<double>(frames) / rate : 0.0;
    const auto minutes = static_cast<long>(seconds / 60.0);
    char text[160];
    std::snprintf(text, sizeof text, "%.0f Hz, %u-bit, %s, %ld:%06.3f", rate,
                  static_cast<unsigned>(mSample->GetNumOfBitsPerSample()),
                  mSample->GetNumOfChannels() == 1 ? "Mono" : "Stereo", minutes,
                  seconds - static_cast<double>(minutes) * 60.0);
    return text;
}

void CXAudioFileEditorWnd::DoUpdateAudioFileInfo()
{
    if (mInfo != nullptr)
        mInfo->setText(QString::fromStdString(GetAudioFileInfoText()));
}
