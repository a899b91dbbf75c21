/*
 * Gathers the record and files of one operation under references of its own. A pointer is kept
 * only after AddRef accepts it, so ReleaseAll gives back exactly what was taken.
 */
#include "CAFProcessorOpPrms.h"

#include <new>

#include "CAudioFile.h"
#include "CEditParameters.h"
#include "LException.h"

CAFProcessorOpPrms::~CAFProcessorOpPrms()
{
    ReleaseAll();
}

void CAFProcessorOpPrms::ReleaseAll()
{
    for (CAudioFile* file : mSources)
        file->Release(this);
    for (CAudioFile* file : mDestinations)
        file->Release(this);
    mSources.clear();
    mDestinations.clear();
    if (mPrms != nullptr)
        mPrms->Release(this);
    mPrms = nullptr;
}

OSStatus CAFProcessorOpPrms::Initialize(CEditParameters* inPrms, CAudioFile* const* inSources,
                                        std::uint32_t inSourceCount, CAudioFile* const* inDestinations,
                                        std::uint32_t inDestinationCount)
{
    ReleaseAll();
    try {
        if (inSources == nullptr)
            inSourceCount = 0;
        if (inDestinations == nullptr || inDestinationCount == 0) {
            // A file that serves as source and destination is referenced twice, once for each
            // list, and released twice.
            inDestinations = inSources;
            inDestinationCount = inSourceCount;
        }
        // Reserving first means that no push_back can throw after AddRef has taken a reference.
        mSources.reserve(inSourceCount);
        mDestinations.reserve(inDestinationCount);
        for (std::uint32_t i = 0; i < inSourceCount; ++i) {
            // Refused or null entries close up: {A, null, B} makes B GetSource(1).
            if (inSources[i] != nullptr && inSources[i]->AddRef(this))
                mSources.push_back(inSources[i]);
        }
        for (std::uint32_t i = 0; i < inDestinationCount; ++i) {
            if (inDestinations[i] != nullptr && inDestinations[i]->AddRef(this))
                mDestinations.push_back(inDestinations[i]);
        }
        if (inPrms != nullptr && inPrms->AddRef(this))
            mPrms = inPrms;
        return 0;
    } catch (const std::bad_alloc&) {
        ReleaseAll();
        return ToShortStatus(kErrNilPointer);
    }
}
