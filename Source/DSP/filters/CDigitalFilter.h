#pragma once
// Base of the filters: a cut-off and a Q value. Some subclasses keep a derived
// coefficient in these fields instead of the value given (the state-variable
// filter keeps its frequency coefficient and damping there).

#include "CAlgorithmInPlace.h"

class CDigitalFilter : public CAlgorithmInPlace {
public:
    virtual void SetFilterCutOffFreq(float inCutOff) { mCutOff = inCutOff; }
    virtual float GetFilterCutOffFreq() { return mCutOff; }
    virtual OSStatus SetFilterQFactor(float inQ)
    {
        mQ = inQ;
        return kStatusNoErr;
    }
    virtual float GetFilterQFactor() { return mQ; }

protected:
    float mCutOff = 0.5f;
    float mQ = 1.0f;
};
