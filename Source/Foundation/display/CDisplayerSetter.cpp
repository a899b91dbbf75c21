/*
 * Keeps a list of displayers without duplicates and hands each accepted mode on to them.
 */
#include "CDisplayerSetter.h"

CDisplayerSetter::CDisplayerSetter(std::int16_t inMode) : mDisplayMode(inMode) {}

CDisplayerSetter::~CDisplayerSetter()
{
    while (mDisplayers.GetCount() > 0) {
        CDisplayer* displayer = mDisplayers[1];
        displayer->SetDisplayerSetter(nullptr); // removes itself from the list
        // SetDisplayerSetter is virtual, so this second removal lets the loop end even if an
        // override leaves the displayer in the list.
        mDisplayers.Remove(displayer);
    }
}

OSStatus CDisplayerSetter::SetDisplayMode(std::int16_t inMode)
{
    if (!IsValidDisplayMode(inMode))
        return kStatusDisplayModeRefused;
    mDisplayMode = inMode;
    TPPArrayIterator<CDisplayer*> iterator(mDisplayers);
    CDisplayer* displayer = nullptr;
    // Answers are dropped, so one displayer's failure does not keep the mode from the rest.
    while (iterator.Next(displayer))
        displayer->SetDisplayMode(inMode);
    return 0;
}

std::int16_t CDisplayerSetter::GetDisplayMode() const
{
    return mDisplayMode;
}

bool CDisplayerSetter::IsValidDisplayMode(std::int16_t) const
{
    return true;
}

void CDisplayerSetter::AddDisplayer(CDisplayer* inDisplayer)
{
    // Indexes start at 1, so 0 means absent.
    if (inDisplayer != nullptr && mDisplayers.FetchIndexOf(inDisplayer) == 0)
        mDisplayers.AddItem(inDisplayer);
}

void CDisplayerSetter::RemoveDisplayer(CDisplayer* inDisplayer)
{
    mDisplayers.Remove(inDisplayer);
}

OSStatus CDisplayerSetter::SetDisplayModeSelf()
{
    return 0;
}
