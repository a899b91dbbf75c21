/*
 * Ties a displayer to one setter at a time: joining copies the setter's mode, and a later change
 * is first checked against that setter.
 */
#include "CDisplayer.h"

#include "CDisplayerSetter.h"

CDisplayer::~CDisplayer()
{
    if (mSetter != nullptr)
        mSetter->RemoveDisplayer(this);
}

OSStatus CDisplayer::SetDisplayerSetter(CDisplayerSetter* inSetter)
{
    if (mSetter != nullptr)
        mSetter->RemoveDisplayer(this);
    mSetter = inSetter;
    if (mSetter != nullptr) {
        // Stored directly, so joining does not call SetDisplayModeSelf.
        mDisplayMode = mSetter->GetDisplayMode();
        mSetter->AddDisplayer(this);
    }
    return 0;
}

OSStatus CDisplayer::SetDisplayMode(std::int16_t inMode)
{
    if (mSetter == nullptr || !mSetter->IsValidDisplayMode(inMode))
        return kStatusDisplayModeRefused;
    mDisplayMode = inMode;
    return SetDisplayModeSelf();
}

std::int16_t CDisplayer::GetDisplayMode() const
{
    return mDisplayMode;
}

OSStatus CDisplayer::SetDisplayModeSelf()
{
    return 0;
}
