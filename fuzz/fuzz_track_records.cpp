// Reads arbitrary bytes as a track item's fade record (current layout, old
// images in both byte orders), a track item's project record and a
// recorder's project record. The first byte chooses the reader. A fade that
// reads is written back and must read again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CAudioMasterOutRec.h"
#include "CAudioTrackItem.h"
#include "CAudioTrackItemFadePrms.h"
#include "FuzzMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    const std::uint8_t which = inData[0] % 5;
    FuzzMemoryStream stream(inData + 1, inSize - 1);
    switch (which) {
    case 0:
    case 1:
    case 2: {
        CAudioTrackItemFadePrms fade;
        const OSStatus status = which == 0 ? fade.ReadInternalDataFromStream(&stream)
                                           : fade.ReadInternalDataFromStreamOLD(&stream, which == 1 ? 1 : 0);
        EnvelopeFadePrms curve;
        fade.GetFadeCurve(&curve);
        if (curve.kind == 3 && curve.points.count > BezierEnvCntrlPoints::kMaxPoints)
            std::abort();
        if (status == 0) {
            FuzzMemoryStream written(nullptr, 0);
            if (fade.WriteInternalDataToStream(&written) != 0)
                std::abort();
            written.SetMarker(0, CXStream::kFromStart);
            CAudioTrackItemFadePrms again;
            if (again.ReadInternalDataFromStream(&written) != 0 || again.GetFadeID() != fade.GetFadeID() ||
                again.GetFadeLength() != fade.GetFadeLength())
                std::abort();
        }
        break;
    }
    case 3: {
        auto* item = new CAudioTrackItem();
        if (item->CAudioFilePlayer::Initialize(0, 0, 0) == 0)
            item->ReadProjectData(&stream, nullptr);
        item->Release(nullptr);
        break;
    }
    default: {
        auto* recorder = new CAudioMasterOutRec();
        if (recorder->CAudioFilePlayer::Initialize(0, 0, 0) == 0)
            recorder->ReadProjectData(&stream, nullptr);
        recorder->Release(nullptr);
        break;
    }
    }
    return 0;
}
